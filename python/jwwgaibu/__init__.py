"""The CAD program's exchange file from Python, on the jwwgaibu shared library.

    import jwwgaibu
    drawing = jwwgaibu.Drawing.open("JWC_TEMP.TXT")
    for circle in drawing.entities(jwwgaibu.CIRCLE):
        circle.R *= 2
    drawing.write("JWC_TEMP.TXT")

Texts read as str (the file's Shift_JIS, code page 932); a text that does not decode stays bytes.
Either may be assigned. Failures raise JwwError, which carries the line where reading stopped.
"""

import ctypes

from . import _c

__all__ = ["Drawing", "Entity", "JwwError", "KINDS", "version", "set_thread_count",
           "exchange_file_beside_program"]

# Entity kinds, as the order list stores them.
NONE, LINE, CIRCLE, ARC, TEXT, POINT, MARKER, DIM, BLOCK = range(9)
SOLID2, SOLID3, SOLID4, SC, SE, SO, SG = range(9, 16)
KINDS = {"line": LINE, "circle": CIRCLE, "arc": ARC, "text": TEXT, "point": POINT,
         "marker": MARKER, "dim": DIM, "block": BLOCK, "solid2": SOLID2, "solid3": SOLID3,
         "solid4": SOLID4, "sc": SC, "se": SE, "so": SO, "sg": SG}

# What a failure was, by the status the library answered.
ERROR_KINDS = {1: "missing", 2: "not a regular file", 3: "read error", 4: "number too large",
               5: "out of memory", 6: "write failed", 7: "bad argument", 8: "folder"}

KEEP = -1


class JwwError(Exception):
    """A call of the library failed: kind (a name of ERROR_KINDS), status, line and byte_offset
    where reading stopped (0 when none applies), system_error (errno) and the message."""

    def __init__(self, status, line, byte_offset, system_error, message):
        super().__init__(message)
        self.status = status
        self.kind = ERROR_KINDS.get(status, "unknown")
        self.line = line
        self.byte_offset = byte_offset
        self.system_error = system_error
        self.message = message


def _check(status, handle=None):
    if status == 0:
        return
    e = _c.Error()
    _c.lib.jww_last_error(handle, ctypes.byref(e))
    message = (e.message or b"").decode("utf-8", "replace")
    raise JwwError(status, e.line, e.byte_offset, e.system_error, message)


def _text(b):
    raw = ctypes.string_at(b.data, b.size) if b.size > 0 else b""
    try:
        return raw.decode("cp932")
    except UnicodeDecodeError:
        return raw


def _bytes(value):
    if isinstance(value, str):
        return value.encode("cp932")
    return bytes(value)


def version():
    """The library's (major, minor, patch)."""
    v = [_c.i32() for _ in range(3)]
    _check(_c.lib.jww_version(*[ctypes.byref(x) for x in v]))
    return tuple(x.value for x in v)


def set_thread_count(count):
    """The number of threads reads and writes use (at most 16); 0 goes back to the default."""
    _check(_c.lib.jww_set_thread_count(count))


def exchange_file_beside_program():
    """The path of "JWC_TEMP.TXT" beside the running program (the Python interpreter here)."""
    size = ctypes.c_size_t()
    _c.lib.jww_exchange_file_beside_program(None, 0, ctypes.byref(size))
    room = ctypes.create_string_buffer(size.value + 1)
    _check(_c.lib.jww_exchange_file_beside_program(room, len(room), ctypes.byref(size)))
    return room.value.decode("utf-8")


class _Fields:
    """Attribute access to a record struct that is loaded and stored as a whole."""

    def __init__(self, load, store):
        object.__setattr__(self, "_load", load)
        object.__setattr__(self, "_store", store)

    def _names(self):
        return [name for name, _ in self._load()._fields_]

    def __getattr__(self, name):
        record = self._load()
        value = getattr(record, name)
        if isinstance(value, _c.Bytes):
            return _text(value)
        if isinstance(value, ctypes.Structure):
            return _Fields(lambda: getattr(self._load(), name), lambda v: self._set(name, v))
        return value

    def __setattr__(self, name, value):
        if name not in self._names():
            raise AttributeError(f"a record has no field {name}")
        self._set(name, value)

    def _set(self, name, value):
        record = self._load()
        if isinstance(getattr(record, name), _c.Bytes):
            raw = _bytes(value)
            keep = ctypes.create_string_buffer(raw, len(raw))  # alive until stored
            value = _c.Bytes(ctypes.cast(keep, ctypes.POINTER(ctypes.c_char)), len(raw))
        setattr(record, name, value)
        self._store(record)

    def as_dict(self):
        """Every field by name; nested records as dicts, texts as str or bytes."""
        out = {}
        for name in self._names():
            value = getattr(self, name)
            out[name] = value.as_dict() if isinstance(value, _Fields) else value
        return out

    def __repr__(self):
        return f"{type(self).__name__}({self.as_dict()!r})"


class Entity(_Fields):
    """One record of a drawing, kind and index; reading a field reads the drawing, setting one
    changes it."""

    def __init__(self, drawing, kind, index):
        object.__setattr__(self, "drawing", drawing)
        object.__setattr__(self, "kind", kind)
        object.__setattr__(self, "index", index)
        super().__init__(lambda: drawing.get_record(kind, index),
                         lambda r: drawing.set_record(kind, index, r))

    def remove(self):
        """Takes the entity out, so that it is not written."""
        self.drawing.remove(self.kind, self.index)


class Drawing:
    """A drawing of its own, empty or read from a file or bytes."""

    def __init__(self):
        handle = ctypes.c_void_p()
        _check(_c.lib.jww_create(ctypes.byref(handle)))
        self._handle = handle

    def __del__(self):
        handle = getattr(self, "_handle", None)
        if handle:
            _c.lib.jww_destroy(handle)
            self._handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.__del__()

    @classmethod
    def open(cls, path):
        """A drawing read from the file at path; JwwError when it is not read to its end."""
        d = cls()
        d.read(path)
        return d

    def read(self, path):
        """Replaces the drawing with the file at path; what came before a failure stays."""
        _check(_c.lib.jww_read_file(self._handle, str(path).encode("utf-8")), self._handle)

    def read_bytes(self, data):
        """Replaces the drawing with the lines of data, as a file holding them."""
        data = bytes(data)
        _check(_c.lib.jww_read_buffer(self._handle, data, len(data)), self._handle)

    @staticmethod
    def _overrides(overrides):
        o = _c.Overrides()
        _c.lib.jww_overrides_keep(ctypes.byref(o))
        for name, value in overrides.items():
            if name not in dict(_c.Overrides._fields_):
                raise TypeError(f"no override named {name}")
            setattr(o, name, value)
        return o

    def write(self, path, **overrides):
        """Writes "hd" and the whole drawing into path, whole or not at all. Overrides by name
        (LayerGroup, Layer, LineColor, LineType, LineWidth, TextColor, TextCc, RgbColor)."""
        o = self._overrides(overrides)
        _check(_c.lib.jww_write_file(self._handle, str(path).encode("utf-8"), ctypes.byref(o)),
               self._handle)

    def write_bytes(self, **overrides):
        """The bytes write would put into the file."""
        o = self._overrides(overrides)
        out = _c.Bytes()
        _check(_c.lib.jww_write_buffer(self._handle, ctypes.byref(o), ctypes.byref(out)),
               self._handle)
        return ctypes.string_at(out.data, out.size)

    def count(self, kind):
        """The number of records of a kind (entities taken out included)."""
        n = _c.i32()
        _check(_c.lib.jww_count(self._handle, kind, ctypes.byref(n)), self._handle)
        return n.value

    def entities(self, kind):
        """The entities of a kind in file order, those taken out left out."""
        return [Entity(self, k, i) for k, i in self.order() if k == kind]

    def order(self):
        """(kind, index) of every entity in file order, those taken out left out."""
        n = _c.i32()
        _check(_c.lib.jww_order_count(self._handle, ctypes.byref(n)), self._handle)
        out = []
        kind, index = _c.i32(), _c.i32()
        for position in range(n.value):
            _check(_c.lib.jww_order_get(self._handle, position, ctypes.byref(kind),
                                        ctypes.byref(index)), self._handle)
            if kind.value != NONE:
                out.append((kind.value, index.value))
        return out

    def get_record(self, kind, index):
        """Record index of a kind as its ctypes struct (texts point into the drawing)."""
        record = _c.RECORDS[kind]()
        _check(_c.lib.jww_get(self._handle, kind, index, ctypes.byref(record),
                              ctypes.sizeof(record)), self._handle)
        return record

    def set_record(self, kind, index, record):
        _check(_c.lib.jww_set(self._handle, kind, index, ctypes.byref(record),
                              ctypes.sizeof(record)), self._handle)

    def append(self, kind, record=None, **fields):
        """Appends a record (a struct of the kind, or one made from fields) as the last entity;
        returns it as an Entity."""
        if record is None:
            record = _c.RECORDS[kind]()
        index = _c.i32()
        _check(_c.lib.jww_append(self._handle, kind, ctypes.byref(record), ctypes.sizeof(record),
                                 ctypes.byref(index)), self._handle)
        entity = Entity(self, kind, index.value)
        for name, value in fields.items():
            setattr(entity, name, value)
        return entity

    def remove(self, kind, index):
        """Takes an entity out, so that it is not written; every index stays."""
        _check(_c.lib.jww_remove(self._handle, kind, index), self._handle)

    def get_header(self):
        header = _c.Header()
        _check(_c.lib.jww_get_header(self._handle, ctypes.byref(header)), self._handle)
        return header

    def set_header(self, header):
        _check(_c.lib.jww_set_header(self._handle, ctypes.byref(header)), self._handle)

    @property
    def header(self):
        """The header values and first attributes, read and set by field."""
        return _Fields(self.get_header, self.set_header)

    def get_name(self, table, index):
        """Name index of table 0 (layer groups, 16) or 1 (layers, 256) as raw bytes."""
        out = _c.Bytes()
        _check(_c.lib.jww_get_name(self._handle, table, index, ctypes.byref(out)), self._handle)
        return ctypes.string_at(out.data, out.size) if out.size > 0 else b""

    def set_name(self, table, index, name):
        raw = _bytes(name)
        keep = ctypes.create_string_buffer(raw, len(raw))
        b = _c.Bytes(ctypes.cast(keep, ctypes.POINTER(ctypes.c_char)), len(raw))
        _check(_c.lib.jww_set_name(self._handle, table, index, b), self._handle)

    def get_hp(self, index):
        hp = _c.Hp()
        _check(_c.lib.jww_get_hp(self._handle, index, ctypes.byref(hp)), self._handle)
        return hp

    def set_hp(self, index, hp):
        _check(_c.lib.jww_set_hp(self._handle, index, ctypes.byref(hp)), self._handle)
