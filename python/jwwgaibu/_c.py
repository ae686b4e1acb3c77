"""The C API of the shared library through ctypes: its structs and its functions, as declared in
jwwgaibu_c.h."""

import ctypes
import os
import platform
import struct
import sys
from pathlib import Path

i32 = ctypes.c_int32
f64 = ctypes.c_double


class Bytes(ctypes.Structure):
    _fields_ = [("data", ctypes.POINTER(ctypes.c_char)), ("size", i32)]


ATTR = [(name, i32) for name in
        ("HhpNo", "LayerGroup", "Layer", "Color", "LineType", "LineWidth", "ZFlags")]


def _record(name, fields):
    return type(name, (ctypes.Structure,), {"_fields_": ATTR + fields})


def _reals(*names):
    return [(n, f64) for n in names]


Line = _record("Line", [("PlGroup", i32)] + _reals("X1", "Y1", "X2", "Y2"))
Circle = _record("Circle", _reals("Cx", "Cy", "R"))
Arc = _record("Arc", _reals("Cx", "Cy", "R", "StartAngle", "EndAngle", "Flatness", "Tilt"))
Text = _record("Text", [("TextType", i32), ("TextCc", i32), ("TextKind", i32)]
               + _reals("TextWidth", "TextHeight", "TextSpacing", "X", "Y", "Dx", "Dy")
               + [("FontName", Bytes), ("Text", Bytes)])
Point = _record("Point", _reals("X", "Y"))
Marker = _record("Marker", _reals("X", "Y", "Scale", "Angle") + [("MarkKind", i32)])
Dim = _record("Dim", [("DimLine", Line), ("DimText", Text)])
Block = _record("Block", _reals("X", "Y") + [("BlockName", Bytes)])
Solid2 = _record("Solid2", [("RgbColor", i32)] + _reals("X1", "Y1", "X2", "Y2"))
Solid3 = _record("Solid3", [("RgbColor", i32)] + _reals("X1", "Y1", "X2", "Y2", "X3", "Y3"))
Solid4 = _record("Solid4", [("RgbColor", i32)]
                 + _reals("X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4"))
Sc = _record("Sc", [("RgbColor", i32)] + _reals("V1", "V2", "V3", "V4", "V5", "V6", "V7")
             + [("Code", i32)])
So = _record("So", [("RgbColor", i32)]
             + _reals("V1", "V2", "V3", "V4", "V5", "V6", "V7", "V8"))


class TextPreset(ctypes.Structure):
    _fields_ = _reals("Width", "Height", "Spacing") + [("Color", i32)]


class Hp(ctypes.Structure):
    _fields_ = [("Used", i32), ("X", f64), ("Y", f64), ("HpKind", i32)]


class Header(ctypes.Structure):
    _fields_ = [("HkValue", f64), ("FileParam", Bytes), ("LayerGroupScales", f64 * 16),
                ("PaperWidth", f64), ("PaperHeight", f64), ("TextPresets", TextPreset * 11),
                ("BzFlag", i32), ("HnValues", f64 * 4)] + \
        [(n, i32) for n in ("InitLayerGroup", "InitLayer", "InitLineColor", "InitLineType",
                            "InitLineWidth", "InitTextKind", "InitTextColor")] + \
        _reals("InitTextWidth", "InitTextHeight", "InitTextSpacing") + \
        [("InitFontName", Bytes), ("HpCount", i32), ("LayerGroupValues", i32 * 16),
         ("LayerValues", i32 * 256)]


class Overrides(ctypes.Structure):
    _fields_ = [(n, i32) for n in ("LayerGroup", "Layer", "LineColor", "LineType", "LineWidth",
                                   "TextColor", "TextCc", "RgbColor")]


class Error(ctypes.Structure):
    _fields_ = [("kind", i32), ("line", ctypes.c_int64), ("byte_offset", ctypes.c_int64),
                ("system_error", i32), ("message", ctypes.c_char_p)]


class Unread(ctypes.Structure):
    _fields_ = [("count", ctypes.c_int64), ("line", ctypes.c_int64),
                ("byte_offset", ctypes.c_int64)]


# The record struct of each kind 1..15.
RECORDS = {1: Line, 2: Circle, 3: Arc, 4: Text, 5: Point, 6: Marker, 7: Dim, 8: Block,
           9: Solid2, 10: Solid3, 11: Solid4, 12: Sc, 13: Sc, 14: So, 15: So}

_NAMES = {"win32": "jwwgaibu.dll", "darwin": "libjwwgaibu.1.dylib"}


def platform_tag() -> str:
    """The wheel tag of the running Python, which names the folder of the package's library."""
    if sys.platform == "win32":
        return "win_amd64" if struct.calcsize("P") == 8 else "win32"
    machine = platform.machine().lower().replace("amd64", "x86_64")
    return f"{sys.platform}_{machine}"


def _candidates():
    """Where the library is looked for: JWWGAIBU_LIBRARY, the package's own (by the running
    Python's architecture, or beside these files), then the system's."""
    name = _NAMES.get(sys.platform, "libjwwgaibu.so.1")
    given = os.environ.get("JWWGAIBU_LIBRARY")
    if given:
        return [given]
    here = Path(__file__).resolve().parent
    own = [here / "lib" / platform_tag() / name, here / name]
    found = [str(p) for p in own if p.is_file()]
    if sys.platform == "win32":
        # a bare name would not search PATH (Python 3.8 and later): look there by full path
        found += [str(Path(d) / name) for d in os.environ.get("PATH", "").split(os.pathsep)
                  if d and (Path(d) / name).is_file()]
        return found
    return found + [name]


def _open(path):
    if sys.platform == "win32" and os.path.isabs(path):
        # the DLL's own folder is searched for what it needs, PATH is not
        with os.add_dll_directory(os.path.dirname(path)):
            return ctypes.CDLL(path)
    return ctypes.CDLL(path)


def _load():
    errors = []
    for candidate in _candidates():
        try:
            return _open(candidate)
        except OSError as e:
            errors.append(f"{candidate}: {e}")
    raise OSError("the jwwgaibu shared library was not found (set JWWGAIBU_LIBRARY to its path): "
                  + ("; ".join(errors) or "not in the package nor on PATH"))


lib = _load()

_P = ctypes.c_void_p
_SIGNATURES = {
    "jww_version": [ctypes.POINTER(i32)] * 3,
    "jww_create": [ctypes.POINTER(_P)],
    "jww_destroy": [_P],
    "jww_last_error": [_P, ctypes.POINTER(Error)],
    "jww_read_file": [_P, ctypes.c_char_p],
    "jww_read_buffer": [_P, ctypes.c_char_p, ctypes.c_size_t],
    "jww_unread_lines": [_P, ctypes.POINTER(Unread)],
    "jww_overrides_keep": [ctypes.POINTER(Overrides)],
    "jww_write_file": [_P, ctypes.c_char_p, ctypes.POINTER(Overrides)],
    "jww_write_buffer": [_P, ctypes.POINTER(Overrides), ctypes.POINTER(Bytes)],
    "jww_count": [_P, i32, ctypes.POINTER(i32)],
    "jww_get": [_P, i32, i32, _P, ctypes.c_size_t],
    "jww_set": [_P, i32, i32, _P, ctypes.c_size_t],
    "jww_append": [_P, i32, _P, ctypes.c_size_t, ctypes.POINTER(i32)],
    "jww_remove": [_P, i32, i32],
    "jww_order_count": [_P, ctypes.POINTER(i32)],
    "jww_order_get": [_P, i32, ctypes.POINTER(i32), ctypes.POINTER(i32)],
    "jww_get_header": [_P, ctypes.POINTER(Header)],
    "jww_set_header": [_P, ctypes.POINTER(Header)],
    "jww_get_name": [_P, i32, i32, ctypes.POINTER(Bytes)],
    "jww_set_name": [_P, i32, i32, Bytes],
    "jww_get_hp": [_P, i32, ctypes.POINTER(Hp)],
    "jww_set_hp": [_P, i32, ctypes.POINTER(Hp)],
    "jww_set_thread_count": [i32],
    "jww_get_range": [_P, i32, i32, i32, _P, ctypes.c_size_t],
    "jww_set_range": [_P, i32, i32, i32, _P, ctypes.c_size_t],
    "jww_order_range": [_P, i32, i32, _P, _P],
    "jww_exchange_file_beside_program": [ctypes.c_char_p, ctypes.c_size_t,
                                         ctypes.POINTER(ctypes.c_size_t)],
}
for _name, _args in _SIGNATURES.items():
    _f = getattr(lib, _name)
    _f.argtypes = _args
    _f.restype = i32
