"""The CAD program's exchange file from Python, on the jwwgaibu shared library.

    import jwwgaibu
    with jwwgaibu.Drawing.open("JWC_TEMP.TXT") as drawing:
        for circle in drawing.entities(jwwgaibu.CIRCLE):
            circle.R *= 2
        drawing.write("JWC_TEMP.TXT")

A drawing fetches the records of a kind in one call the first time one of them is read, and
writes changed records back in one call before anything else of the library sees the drawing.
Texts read as str (the file's Shift_JIS, code page 932); a text that does not decode stays
bytes. Either may be assigned. Failures raise a subclass of JwwError that is also the matching
built-in exception (FileNotFoundError, PermissionError, ValueError, MemoryError, ...).
"""

from __future__ import annotations

import ctypes
import enum
import errno as _errno
import math
import operator
import os
import sys
from typing import (Any, Callable, Dict, Iterator, List, NamedTuple, Optional, Sequence, Tuple,
                    Type, Union)

from . import _c

__all__ = ["Drawing", "Entity", "Entities", "Kind", "UnreadLines", "JwwError", "MissingFileError",
           "FolderError", "NotRegularFileError", "AccessError", "ReadError", "WriteError",
           "NumberTooLargeError", "BadArgumentError", "OutOfMemoryError", "KINDS", "ERROR_KINDS",
           "KEEP", "version", "set_thread_count", "exchange_file_beside_program",
           "NONE", "LINE", "CIRCLE", "ARC", "TEXT", "POINT", "MARKER", "DIM", "BLOCK", "SOLID2",
           "SOLID3", "SOLID4", "SC", "SE", "SO", "SG"]

PathArg = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


class Kind(enum.IntEnum):
    """Entity kinds, as the order list stores them; NONE is an entity taken out."""

    NONE = 0
    LINE = 1
    CIRCLE = 2
    ARC = 3
    TEXT = 4
    POINT = 5
    MARKER = 6
    DIM = 7
    BLOCK = 8  #: read, never written back
    SOLID2 = 9
    SOLID3 = 10
    SOLID4 = 11
    SC = 12
    SE = 13
    SO = 14
    SG = 15


NONE, LINE, CIRCLE, ARC, TEXT, POINT, MARKER, DIM, BLOCK = list(Kind)[:9]
SOLID2, SOLID3, SOLID4, SC, SE, SO, SG = list(Kind)[9:]
#: Every kind of entity 1..15 by its lower-case name.
KINDS: Dict[str, Kind] = {k.name.lower(): k for k in Kind if k is not Kind.NONE}
_KIND_BY_NUMBER = tuple(Kind)

class UnreadLines(NamedTuple):
    """The lines of a read that no command took, empty lines and the "hd" and "hq" heads not
    counted: how many, and the 1-based number and byte offset of the first (0 and 0 when there is
    none). The reader goes on past them, so a read holding them raises nothing."""

    count: int
    line: int
    byte_offset: int


#: What a failure was, by the status the library answered.
ERROR_KINDS: Dict[int, str] = {1: "missing", 2: "not a regular file", 3: "read error",
                               4: "number too large", 5: "out of memory", 6: "write failed",
                               7: "bad argument", 8: "folder"}

#: An override left at KEEP keeps each entity's own value.
KEEP = -1

_INT32_MIN, _INT32_MAX = -2 ** 31, 2 ** 31 - 1
_BAD_ARGUMENT = 7


class JwwError(Exception):
    """A call of the library failed: kind (a name of ERROR_KINDS), status, line and byte_offset
    where reading stopped (0 when none applies), system_error (errno, or GetLastError on
    Windows) and the library's message."""

    def __init__(self, status: int, line: int, byte_offset: int, system_error: int,
                 message: str) -> None:
        super().__init__(message)
        self.status = status
        self.kind = ERROR_KINDS.get(status, "unknown")
        self.line = line
        self.byte_offset = byte_offset
        self.system_error = system_error
        self.message = message
        if isinstance(self, OSError):
            self.errno = system_error or None

    def __str__(self) -> str:
        return self.message


class MissingFileError(JwwError, FileNotFoundError):
    """Nothing at the path (also a write whose folder is missing)."""


class FolderError(JwwError, IsADirectoryError):
    """A folder at the path: nothing was read."""


class NotRegularFileError(JwwError, OSError):
    """A FIFO, a device or a socket at the path: never read or replaced."""


class AccessError(JwwError, PermissionError):
    """The system refused the file for want of permission."""


class ReadError(JwwError, OSError):
    """The system refused a read: what came before stays."""


class WriteError(JwwError, OSError):
    """The file could not be written; no file is left at the path."""


class NumberTooLargeError(JwwError, ValueError):
    """A real number beyond a double: reading stopped at its line."""


class BadArgumentError(JwwError, ValueError):
    """The library refused a value, a kind or an index."""


class OutOfMemoryError(JwwError, MemoryError):
    """The library ran out of memory: what came before stays."""


if sys.platform == "win32":
    _DENIED, _NOT_FOUND = {5, 32}, {2, 3}  # GetLastError: access denied, sharing; file, path
else:
    _DENIED, _NOT_FOUND = {_errno.EACCES, _errno.EPERM, _errno.EROFS}, {_errno.ENOENT}


def _error_class(status: int, system_error: int, path: Optional[bytes]) -> Type[JwwError]:
    if status == 8 or (status in (1, 2, 3, 6) and path is not None and os.path.isdir(path)):
        return FolderError  # whatever status the library gives a folder
    if status == 1:
        return MissingFileError
    if status in (3, 6):
        if system_error in _DENIED:
            return AccessError
        if system_error in _NOT_FOUND:
            return MissingFileError
        if system_error == getattr(_errno, "EISDIR", None):
            return FolderError
        return ReadError if status == 3 else WriteError
    return {2: NotRegularFileError, 4: NumberTooLargeError, 5: OutOfMemoryError,
            7: BadArgumentError}.get(status, JwwError)


def _check(status: int, handle: Any = None, path: Optional[bytes] = None) -> None:
    if status == 0:
        return
    e = _c.Error()
    _c.lib.jww_last_error(handle, ctypes.byref(e))
    message = (e.message or b"").decode("utf-8", "replace")
    raise _error_class(status, e.system_error, path)(status, e.line, e.byte_offset,
                                                     e.system_error, message)


def _int32(value: Any, what: str) -> int:
    if isinstance(value, float):
        raise TypeError(f"{what} takes an int, not a float")
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{what} takes an int, not {type(value).__name__}") from None
    if not _INT32_MIN <= number <= _INT32_MAX:
        raise OverflowError(f"{what} must be a 32-bit integer, not {number}")
    return number


def _real(value: Any, what: str) -> float:
    if isinstance(value, (str, bytes, bytearray)):
        raise TypeError(f"{what} takes a number, not {type(value).__name__}")
    try:
        return float(value)
    except TypeError:
        raise TypeError(f"{what} takes a number, not {type(value).__name__}") from None


def _raw(value: Any, what: str) -> bytes:
    """A text to assign as the file's bytes: str as code page 932, or bytes as they are."""
    if isinstance(value, str):
        try:
            return value.encode("cp932")
        except UnicodeEncodeError as e:
            raise ValueError(f"{what}: {value[e.start:e.end]!r} has no Shift_JIS code") from None
    if isinstance(value, (bytes, bytearray, memoryview)):
        return bytes(value)
    raise TypeError(f"{what} takes a str or bytes, not {type(value).__name__}")


def _kind(value: Any) -> Kind:
    if isinstance(value, str):
        raise TypeError(f"a kind is a jwwgaibu.Kind or its number, not the str {value!r}"
                        " (jwwgaibu.KINDS maps the names)")
    number = _int32(value, "kind")
    if not 1 <= number <= 15:
        raise ValueError(f"no entity kind {number}: the kinds are 1 to 15")
    return _KIND_BY_NUMBER[number]


def _path(value: Any) -> bytes:
    """A path as the library takes it: the system's bytes on POSIX, UTF-8 on Windows."""
    path = os.fspath(value)  # TypeError for anything but str, bytes and path-like objects
    if sys.platform == "win32":
        raw = os.fsdecode(path).encode("utf-8", "surrogatepass")
    else:
        raw = os.fsencode(path)
    if b"\0" in raw:
        raise ValueError("a path holds a NUL byte")
    return raw


def _text(b: Any) -> Union[str, bytes]:
    raw = ctypes.string_at(b.data, b.size) if b.size > 0 else b""
    try:
        return raw.decode("cp932")
    except UnicodeDecodeError:
        return raw


def _bytes_in(raw: bytes) -> Tuple[Any, Any]:
    """A jww_bytes of raw and the buffer that must stay alive while the library may read it."""
    keep = ctypes.create_string_buffer(raw, len(raw))
    return _c.Bytes(ctypes.cast(keep, ctypes.POINTER(ctypes.c_char)), len(raw)), keep


def version() -> Tuple[int, int, int]:
    """The library's (major, minor, patch)."""
    v = [_c.i32() for _ in range(3)]
    _check(_c.lib.jww_version(*[ctypes.byref(x) for x in v]))
    return (v[0].value, v[1].value, v[2].value)


def set_thread_count(count: int) -> None:
    """The number of threads reads and writes use (at most 16); 0 goes back to the default."""
    _check(_c.lib.jww_set_thread_count(_int32(count, "the thread count")))


def exchange_file_beside_program() -> str:
    """The path of "JWC_TEMP.TXT" beside the running program (the Python interpreter here)."""
    size = ctypes.c_size_t()
    _c.lib.jww_exchange_file_beside_program(None, 0, ctypes.byref(size))
    room = ctypes.create_string_buffer(size.value + 1)
    _check(_c.lib.jww_exchange_file_beside_program(room, len(room), ctypes.byref(size)))
    return room.value.decode("utf-8")


# How a value for a field of each ctypes type is checked and made: a function of (value, what)
# that gives what the struct stores.
def _convert_of(ctype: Any) -> Callable[[Any, str], Any]:
    if ctype is _c.i32:
        return _int32
    if ctype is _c.f64:
        return _real
    if ctype is _c.Bytes:
        return _raw
    raise TypeError(f"{ctype} is set as a whole")


def _may_be_refused(name: str, value: Any) -> bool:
    """Whether the library might refuse a value for its content: such a value goes to the
    library at once, so that a refusal is raised where it was assigned."""
    if isinstance(value, float):
        return not math.isfinite(value)
    if isinstance(value, bytes):
        return len(value) > 255 or b"\r" in value or b"\n" in value or b"\0" in value
    return name in ("LayerGroup", "Layer") and not 0 <= value <= 15


class _Fields:
    """Attribute access to a struct that is loaded and stored as a whole (the header)."""

    def __init__(self, load: Callable[[], Any], store: Callable[[Any], None]) -> None:
        object.__setattr__(self, "_load", load)
        object.__setattr__(self, "_store", store)

    def _names(self) -> List[str]:
        return [name for name, _ in self._load()._fields_]

    def __getattr__(self, name: str) -> Any:
        value = getattr(self._load(), name)
        if isinstance(value, _c.Bytes):
            return _text(value)
        if isinstance(value, ctypes.Structure):
            return _Fields(lambda: getattr(self._load(), name), lambda v: self._set(name, v))
        return value

    def __setattr__(self, name: str, value: Any) -> None:
        if name not in self._names():
            raise AttributeError(f"no field {name}")
        self._set(name, value)

    def _set(self, name: str, value: Any) -> None:
        record = self._load()
        ctype = dict(record._fields_)[name]
        keep = None
        if isinstance(value, ctypes.Structure) or isinstance(value, ctypes.Array):
            pass  # a struct or array field as a whole, as read
        else:
            value = _convert_of(ctype)(value, name)
            if ctype is _c.Bytes:
                value, keep = _bytes_in(value)
        setattr(record, name, value)
        self._store(record)
        del keep

    def as_dict(self) -> Dict[str, Any]:
        """Every field by name; nested structs as dicts, texts as str or bytes."""
        out = {}
        for name in self._names():
            value = getattr(self, name)
            out[name] = value.as_dict() if isinstance(value, _Fields) else value
        return out

    def __repr__(self) -> str:
        return f"{type(self).__name__}({self.as_dict()!r})"


class _State:
    """The handle of a drawing, shared with its tables (which hold no drawing of their own, so
    that a drawing is freed as soon as nothing refers to it)."""

    __slots__ = ("handle",)

    def __init__(self, handle: Optional[ctypes.c_void_p]) -> None:
        self.handle = handle

    def live(self) -> ctypes.c_void_p:
        if not self.handle:
            raise ValueError("the drawing is closed")
        return self.handle


class _Table:
    """The records of one kind of a drawing, fetched in one call into a buffer of structs the
    first time a field is read, with the fields read so far as lists; changes wait in the buffer
    until they are written back. Unloaded, it fetches again when next read."""

    __slots__ = ("state", "kind", "struct", "size", "count", "raw", "array", "columns", "low",
                 "high", "keep", "has_text")

    def __init__(self, state: _State, kind: Kind) -> None:
        self.state, self.kind, self.struct = state, kind, _c.RECORDS[kind]
        self.size = ctypes.sizeof(self.struct)
        self.has_text = kind in (Kind.TEXT, Kind.DIM, Kind.BLOCK)
        self.unload()

    def unload(self) -> None:
        self.count = -1
        self.raw = self.array = None
        self.columns: Dict[str, list] = {}
        self.low, self.high = 0, 0  # the changed records: low .. high - 1
        self.keep: Dict[Tuple[int, str], Any] = {}  # the bytes of texts assigned, until written

    def load(self) -> Any:
        """The buffer of records, fetched if it is not yet."""
        if self.array is None:
            handle = self.state.live()
            n = _c.i32()
            _check(_c.lib.jww_count(handle, self.kind, ctypes.byref(n)), handle)
            raw = bytearray(self.size * n.value)
            array = (self.struct * n.value).from_buffer(raw)
            if n.value:
                _check(_c.lib.jww_get_range(handle, self.kind, 0, n.value, array, self.size),
                       handle)
            self.count, self.raw, self.array = n.value, raw, array
            self.low, self.high = n.value, 0
        return self.array

    def column(self, name: str) -> list:
        """Field name of every record as a list, made in one pass over the buffer."""
        array = self.load()
        ctype = dict(self.struct._fields_)[name]
        offset = getattr(self.struct, name).offset
        if ctype is _c.Bytes:
            values = [_text(getattr(r, name)) for r in array]
        else:
            code = "i" if ctype is _c.i32 else "d"
            width = ctypes.sizeof(ctype)
            if offset % width == 0 and self.size % width == 0:
                view = memoryview(self.raw).cast(code)
                values = view[offset // width::self.size // width].tolist()
            else:
                values = [getattr(r, name) for r in array]
        self.columns[name] = values
        return values

    def changed(self, index: int) -> None:
        self.low, self.high = min(self.low, index), max(self.high, index + 1)

    def flush(self) -> int:
        """Writes the changed records back in one call; the status."""
        status = _c.lib.jww_set_range(self.state.live(), self.kind, self.low,
                                      self.high - self.low,
                                      ctypes.byref(self.array, self.low * self.size), self.size)
        # the records own their texts now; a refused range left them as they were
        if status != 0 or self.has_text:
            self.unload()
        else:
            self.low, self.high = self.count, 0
            self.keep.clear()
        return status


def _assign(entity: "Entity", path: Tuple[str, ...], name: str, ctype: Any, value: Any) -> None:
    """Sets field name of the struct at path in the entity's record, in the buffer; a value the
    library may refuse goes to it at once."""
    drawing, index, table = entity.drawing, entity.index, entity._t
    converted = _convert_of(ctype)(value, name)
    record = table.load()[index]
    for step in path:
        record = getattr(record, step)
    old = getattr(record, name)
    if isinstance(old, ctypes.Structure):  # a view into the record: keep a copy to put back
        old = type(old).from_buffer_copy(old)
    key = (index, ".".join(path + (name,)))
    stored, keep = (_bytes_in(converted) if ctype is _c.Bytes else (converted, None))
    setattr(record, name, stored)
    if _may_be_refused(name, converted):
        status = _c.lib.jww_set_range(drawing._live(), entity.kind, index, 1,
                                      ctypes.byref(table.array, index * table.size), table.size)
        if status != 0:
            setattr(record, name, old)
            _check(status, drawing._handle)
        # the record now holds its own copy of every text: take them from there
        _check(_c.lib.jww_get_range(drawing._handle, entity.kind, index, 1,
                                    ctypes.byref(table.array, index * table.size), table.size),
               drawing._handle)
        for k in [k for k in table.keep if k[0] == index]:
            del table.keep[k]
    else:
        if keep is not None:
            table.keep[key] = keep
        table.changed(index)
        drawing._dirty.add(table)
    if not path:
        column = table.columns.get(name)
        if column is not None:
            column[index] = _text(stored) if ctype is _c.Bytes else getattr(record, name)


class _Nested:
    """A struct inside a record (a dimension's DimLine and DimText), read and set by field."""

    __slots__ = ("_entity", "_path", "_struct")

    def __init__(self, entity: "Entity", path: Tuple[str, ...], struct: Any) -> None:
        object.__setattr__(self, "_entity", entity)
        object.__setattr__(self, "_path", path)
        object.__setattr__(self, "_struct", struct)

    def _record(self) -> Any:
        record = self._entity._t.load()[self._entity.index]
        for step in self._path:
            record = getattr(record, step)
        return record

    def __getattr__(self, name: str) -> Any:
        ctype = dict(self._struct._fields_).get(name)
        if ctype is None:
            raise AttributeError(f"no field {name}")
        value = getattr(self._record(), name)
        return _text(value) if ctype is _c.Bytes else value

    def __setattr__(self, name: str, value: Any) -> None:
        ctype = dict(self._struct._fields_).get(name)
        if ctype is None:
            raise AttributeError(f"no field {name}")
        _assign(self._entity, self._path, name, ctype, value)

    def as_dict(self) -> Dict[str, Any]:
        """Every field by name, texts as str or bytes."""
        return {name: getattr(self, name) for name, _ in self._struct._fields_}

    def __repr__(self) -> str:
        return f"{'.'.join(self._path)}({self.as_dict()!r})"


class Entity:
    """One entity of a drawing: its kind, its index among the records of its kind, and its
    record's fields as attributes (Layer, Color, Cx, R, Text, ...). Reading a field reads the
    drawing's records as fetched; setting one changes the drawing.

    Entity(drawing, kind, index) gives the entity of that kind and index, an instance of the
    class for its kind."""

    __slots__ = ("drawing", "_t", "index")
    kind: Kind = Kind.NONE
    _classes: Dict[int, Type["Entity"]] = {}

    def __new__(cls, drawing: "Drawing", kind: Any, index: int) -> "Entity":
        k = _kind(kind)
        i = _int32(index, "index")
        if i < 0:
            raise IndexError(f"no record of index {i}: indexes count from 0")
        return _make(Entity._classes[k], drawing, drawing._tables[k], i)

    def remove(self) -> None:
        """Takes the entity out, so that it is not written; its record and index stay."""
        self.drawing.remove(self.kind, self.index)

    def fields(self) -> List[str]:
        """The names of the record's fields."""
        return [name for name, _ in _c.RECORDS[self.kind]._fields_]

    def as_dict(self) -> Dict[str, Any]:
        """Every field by name; nested records as dicts, texts as str or bytes."""
        out = {}
        for name in self.fields():
            value = getattr(self, name)
            out[name] = value.as_dict() if isinstance(value, _Nested) else value
        return out

    def __eq__(self, other: object) -> bool:
        return (isinstance(other, Entity) and other.drawing is self.drawing
                and other.kind == self.kind and other.index == self.index)

    def __hash__(self) -> int:
        return hash((id(self.drawing), int(self.kind), self.index))

    def __repr__(self) -> str:
        return f"<{self.kind.name} {self.index} {self.as_dict()!r}>"


def _field_property(kind: Kind, name: str, ctype: Any) -> property:
    if issubclass(ctype, ctypes.Structure) and ctype is not _c.Bytes:
        def get_nested(self: Entity) -> _Nested:
            return _Nested(self, (name,), ctype)
        return property(get_nested, doc=f"The record's {name}, read and set by field.")

    def get(self: Entity) -> Any:
        try:
            return self._t.columns[name][self.index]
        except KeyError:
            return self._t.column(name)[self.index]

    def set(self: Entity, value: Any) -> None:
        _assign(self, (), name, ctype, value)

    return property(get, set, doc=f"The record's {name}.")


def _entity_class(kind: Kind) -> Type[Entity]:
    members: Dict[str, Any] = {"__slots__": (), "kind": kind,
                               "__doc__": f"An entity of kind {kind.name}."}
    for name, ctype in _c.RECORDS[kind]._fields_:
        members[name] = _field_property(kind, name, ctype)
    return type(f"{kind.name.capitalize()}Entity", (Entity,), members)


for _k in Kind:
    if _k is not Kind.NONE:
        Entity._classes[_k] = _entity_class(_k)


def _make(cls: Type[Entity], drawing: "Drawing", table: _Table, index: int) -> Entity:
    entity = object.__new__(cls)
    entity.drawing, entity._t, entity.index = drawing, table, index
    return entity


class Entities(Sequence[Entity]):
    """The entities of one kind in file order, those taken out left out: a sequence made from
    the record count, without walking the order list."""

    def __init__(self, drawing: "Drawing", kind: Kind, indexes: Sequence[int]) -> None:
        self._drawing, self._class, self._indexes = drawing, Entity._classes[kind], indexes
        self._table = drawing._tables[kind]

    def __len__(self) -> int:
        return len(self._indexes)

    def __getitem__(self, position: Any) -> Any:
        if isinstance(position, slice):
            return [_make(self._class, self._drawing, self._table, i)
                    for i in self._indexes[position]]
        return _make(self._class, self._drawing, self._table, self._indexes[position])

    def __iter__(self) -> Iterator[Entity]:
        cls, drawing, table, new = self._class, self._drawing, self._table, object.__new__
        for index in self._indexes:
            entity = new(cls)
            entity.drawing, entity._t, entity.index = drawing, table, index
            yield entity

    def __repr__(self) -> str:
        return f"<{len(self)} entities of kind {self._class.kind.name}>"


class Drawing:
    """A drawing of its own, empty or read from a file or bytes.

    len(drawing) is the number of entities, drawing[i] the i-th in file order, and iterating
    gives them in file order (those taken out left out). Use it in a with block, or call close(),
    to free the library's memory at once; a closed drawing raises ValueError."""

    def __init__(self) -> None:
        handle = ctypes.c_void_p()
        self._state = _State(None)
        _check(_c.lib.jww_create(ctypes.byref(handle)))
        self._state.handle = handle
        self._tables = {k: _Table(self._state, k) for k in Kind if k is not Kind.NONE}
        self._dirty: set = set()
        self._removed: Dict[int, set] = {}
        self._order: Optional[List[Tuple[Kind, int]]] = None

    @property
    def _handle(self) -> Optional[ctypes.c_void_p]:
        return self._state.handle

    def _forget(self) -> None:
        """Drops every record fetched and every change not written back."""
        for table in self._tables.values():
            table.unload()
        self._dirty.clear()
        self._removed.clear()
        self._order = None

    def _live(self) -> ctypes.c_void_p:
        return self._state.live()

    def _flush(self) -> None:
        """Writes the changed records back, one call per kind."""
        handle = self._live()
        while self._dirty:
            _check(self._dirty.pop().flush(), handle)

    def close(self) -> None:
        """Frees the drawing; changes not written are lost. Closing twice is allowed."""
        state = getattr(self, "_state", None)
        if state is not None and state.handle:
            self._forget()
            handle, state.handle = state.handle, None
            _c.lib.jww_destroy(handle)

    def __del__(self) -> None:
        self.close()

    def __enter__(self) -> "Drawing":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()

    @classmethod
    def open(cls, path: PathArg) -> "Drawing":
        """A drawing read from the file at path; JwwError when it is not read to its end."""
        d = cls()
        try:
            d.read(path)
        except BaseException:
            d.close()
            raise
        return d

    def read(self, path: PathArg) -> None:
        """Replaces the drawing with the file at path; what came before a failure stays."""
        raw = _path(path)
        handle = self._live()
        self._forget()
        _check(_c.lib.jww_read_file(handle, raw), handle, raw)

    def read_bytes(self, data: Union[bytes, bytearray, memoryview]) -> None:
        """Replaces the drawing with the lines of data, as a file holding them."""
        if not isinstance(data, (bytes, bytearray, memoryview)):
            raise TypeError(f"read_bytes takes bytes, not {type(data).__name__}")
        data = bytes(data)
        handle = self._live()
        self._forget()
        _check(_c.lib.jww_read_buffer(handle, data, len(data)), handle)

    @property
    def unread_lines(self) -> UnreadLines:
        """The lines the last read left unread, however it ended; all 0 before any read."""
        out = _c.Unread()
        handle = self._live()
        _check(_c.lib.jww_unread_lines(handle, ctypes.byref(out)), handle)
        return UnreadLines(out.count, out.line, out.byte_offset)

    @staticmethod
    def _overrides(overrides: Dict[str, Any]) -> Any:
        o = _c.Overrides()
        _c.lib.jww_overrides_keep(ctypes.byref(o))
        names = dict(_c.Overrides._fields_)
        for name, value in overrides.items():
            if name not in names:
                raise TypeError(f"no override named {name}")
            setattr(o, name, _int32(value, name))
        return o

    def write(self, path: PathArg, **overrides: int) -> None:
        """Writes "hd" and the whole drawing into path, whole or not at all. Overrides by name
        (LayerGroup, Layer, LineColor, LineType, LineWidth, TextColor, TextCc, RgbColor)."""
        raw = _path(path)
        o = self._overrides(overrides)
        self._flush()
        handle = self._live()
        _check(_c.lib.jww_write_file(handle, raw, ctypes.byref(o)), handle, raw)

    def write_bytes(self, **overrides: int) -> bytes:
        """The bytes write would put into the file."""
        o = self._overrides(overrides)
        self._flush()
        out = _c.Bytes()
        handle = self._live()
        _check(_c.lib.jww_write_buffer(handle, ctypes.byref(o), ctypes.byref(out)), handle)
        return ctypes.string_at(out.data, out.size)

    def count(self, kind: Any) -> int:
        """The number of records of a kind (entities taken out included)."""
        k = _kind(kind)
        n = _c.i32()
        handle = self._live()
        _check(_c.lib.jww_count(handle, k, ctypes.byref(n)), handle)
        return n.value

    def entities(self, kind: Any) -> Entities:
        """The entities of a kind in file order, those taken out left out."""
        k = _kind(kind)
        table = self._tables[k]
        count = table.count if table.array is not None else self.count(k)
        removed = self._removed.get(k)
        indexes = range(count) if not removed else [i for i in range(count) if i not in removed]
        return Entities(self, k, indexes)

    def order(self) -> List[Tuple[Kind, int]]:
        """(kind, index) of every entity in file order, those taken out left out."""
        if self._order is None:
            handle = self._live()
            n = _c.i32()
            _check(_c.lib.jww_order_count(handle, ctypes.byref(n)), handle)
            kinds, indexes = bytearray(4 * n.value), bytearray(4 * n.value)
            if n.value:
                _check(_c.lib.jww_order_range(handle, 0, n.value,
                                              (_c.i32 * n.value).from_buffer(kinds),
                                              (_c.i32 * n.value).from_buffer(indexes)), handle)
            by_number = _KIND_BY_NUMBER
            self._order = [(by_number[k], i) for k, i in
                           zip(memoryview(kinds).cast("i").tolist(),
                               memoryview(indexes).cast("i").tolist()) if k]
        return list(self._order)

    def __len__(self) -> int:
        if self._order is None:
            self.order()
        return len(self._order)  # type: ignore[arg-type]

    def __getitem__(self, position: Any) -> Any:
        if self._order is None:
            self.order()
        entries = self._order
        assert entries is not None
        if isinstance(position, slice):
            return [_make(Entity._classes[k], self, self._tables[k], i)
                    for k, i in entries[position]]
        kind, index = entries[position]
        return _make(Entity._classes[kind], self, self._tables[kind], index)

    def __iter__(self) -> Iterator[Entity]:
        classes, tables = Entity._classes, self._tables
        for kind, index in self.order():
            yield _make(classes[kind], self, tables[kind], index)

    def get_record(self, kind: Any, index: int) -> Any:
        """Record index of a kind as its ctypes struct (texts point into the drawing until it
        next changes)."""
        k = _kind(kind)
        i = _int32(index, "index")
        self._flush()
        record = _c.RECORDS[k]()
        handle = self._live()
        _check(_c.lib.jww_get(handle, k, i, ctypes.byref(record), ctypes.sizeof(record)), handle)
        return record

    def set_record(self, kind: Any, index: int, record: Any) -> None:
        """Replaces record index of a kind with a ctypes struct of that kind."""
        k = _kind(kind)
        i = _int32(index, "index")
        if not isinstance(record, _c.RECORDS[k]):
            raise TypeError(f"a {k.name} record is a jwwgaibu._c.{_c.RECORDS[k].__name__}")
        self._flush()
        self._tables[k].unload()
        handle = self._live()
        _check(_c.lib.jww_set(handle, k, i, ctypes.byref(record), ctypes.sizeof(record)), handle)

    def append(self, kind: Any, record: Any = None, **fields: Any) -> Entity:
        """Appends a record (a ctypes struct of the kind, or one made from fields) as the last
        entity; returns it as an Entity."""
        k = _kind(kind)
        if record is None:
            record = _c.RECORDS[k]()
        elif not isinstance(record, _c.RECORDS[k]):
            raise TypeError(f"a {k.name} record is a jwwgaibu._c.{_c.RECORDS[k].__name__}")
        types = dict(record._fields_)
        keep = []  # the bytes of texts given as fields, alive until the library has copied them
        if fields:
            record = type(record).from_buffer_copy(record)  # the caller's record stays as it was
        for name, value in fields.items():
            ctype = types.get(name)
            if ctype is None:
                raise AttributeError(f"a {k.name} record has no field {name}")
            if not isinstance(value, (ctypes.Structure, ctypes.Array)):
                value = _convert_of(ctype)(value, name)
                if ctype is _c.Bytes:
                    value, held = _bytes_in(value)
                    keep.append(held)
            setattr(record, name, value)
        self._flush()
        index = _c.i32()
        handle = self._live()
        # the fields go with the record, so that a refused one adds nothing
        _check(_c.lib.jww_append(handle, k, ctypes.byref(record), ctypes.sizeof(record),
                                 ctypes.byref(index)), handle)
        del keep
        self._tables[k].unload()
        if self._order is not None:
            self._order.append((k, index.value))
        return _make(Entity._classes[k], self, self._tables[k], index.value)

    def remove(self, kind: Any, index: int) -> None:
        """Takes an entity out, so that it is not written; every index stays."""
        k = _kind(kind)
        i = _int32(index, "index")
        handle = self._live()
        _check(_c.lib.jww_remove(handle, k, i), handle)
        self._removed.setdefault(k, set()).add(i)
        self._order = None

    def get_header(self) -> Any:
        """The header values as the ctypes struct jww_header."""
        header = _c.Header()
        handle = self._live()
        _check(_c.lib.jww_get_header(handle, ctypes.byref(header)), handle)
        return header

    def set_header(self, header: Any) -> None:
        """Replaces the header values with a ctypes struct jww_header."""
        if not isinstance(header, _c.Header):
            raise TypeError("set_header takes a jwwgaibu._c.Header, as get_header gives it")
        handle = self._live()
        _check(_c.lib.jww_set_header(handle, ctypes.byref(header)), handle)

    @property
    def header(self) -> Any:
        """The header values and first attributes, read and set by field."""
        return _Fields(self.get_header, self.set_header)

    @staticmethod
    def _name_index(table: Any, index: Any) -> Tuple[int, int]:
        return _int32(table, "table"), _int32(index, "index")

    def get_name(self, table: int, index: int) -> bytes:
        """Name index of table 0 (layer groups, 16) or 1 (layers, 256, index group * 16 +
        layer) as the file's bytes."""
        t, i = self._name_index(table, index)
        out = _c.Bytes()
        handle = self._live()
        _check(_c.lib.jww_get_name(handle, t, i, ctypes.byref(out)), handle)
        return ctypes.string_at(out.data, out.size) if out.size > 0 else b""

    def set_name(self, table: int, index: int, name: Union[str, bytes]) -> None:
        """Sets name index of table 0 or 1 (str as code page 932, or bytes)."""
        t, i = self._name_index(table, index)
        b, keep = _bytes_in(_raw(name, "a name"))
        handle = self._live()
        _check(_c.lib.jww_set_name(handle, t, i, b), handle)
        del keep

    def get_hp(self, index: int) -> Any:
        """Numbered point index 0..99 as the ctypes struct jww_hp."""
        hp = _c.Hp()
        handle = self._live()
        _check(_c.lib.jww_get_hp(handle, _int32(index, "index"), ctypes.byref(hp)), handle)
        return hp

    def set_hp(self, index: int, hp: Any) -> None:
        """Replaces numbered point index 0..99 with a ctypes struct jww_hp."""
        if not isinstance(hp, _c.Hp):
            raise TypeError("set_hp takes a jwwgaibu._c.Hp, as get_hp gives it")
        handle = self._live()
        _check(_c.lib.jww_set_hp(handle, _int32(index, "index"), ctypes.byref(hp)), handle)
