"""Values a write could not give back as themselves are refused through the Python package too:
each with an error whose words name the field, the drawing's bytes unchanged; what the reader
can store is taken."""

import math

import pytest

import jwwgaibu

INPUT = (b"lg1\r\nly2\r\n0 0 1 1\r\nci 0 0 1\r\nch 0 0 1 0 \"text\r\npt 1 2 1 0 2\r\n"
         b"msg\r\n0 0 5 0\r\ncs 2 1 1 0 \"5\r\nso 1 2 3 4 5 6 7 1\r\n")
# What a refusal may be raised as: the library's error, or the language's own for a bad value.
REFUSED = (jwwgaibu.JwwError, ValueError, OverflowError)

TEXT_CR_LF = "a\r\nci 9 9 9"

# (kind, field or "Nested.Field", bad value, the field's name in the message)
RECORD_CASES = [
    (jwwgaibu.LINE, "LayerGroup", 99, "LayerGroup"),
    (jwwgaibu.LINE, "Layer", -1, "Layer"),
    (jwwgaibu.LINE, "X1", math.inf, "X1"),
    (jwwgaibu.CIRCLE, "R", math.nan, "R"),
    (jwwgaibu.CIRCLE, "LayerGroup", 16, "LayerGroup"),
    (jwwgaibu.TEXT, "Text", TEXT_CR_LF, "Text"),
    (jwwgaibu.TEXT, "Text", "a\nb", "Text"),
    (jwwgaibu.TEXT, "Text", b"a\0b", "Text"),
    (jwwgaibu.TEXT, "Text", "L" * 256, "Text"),
    (jwwgaibu.TEXT, "Text", "あ" * 150, "Text"),  # 300 bytes of two-byte characters
    (jwwgaibu.TEXT, "FontName", "f\ro", "FontName"),
    (jwwgaibu.TEXT, "FontName", "F" * 300, "FontName"),
    (jwwgaibu.MARKER, "Scale", -math.inf, "Scale"),
    (jwwgaibu.DIM, "DimText.Text", TEXT_CR_LF, "Text"),
    (jwwgaibu.DIM, "DimLine.X2", math.nan, "X2"),
    (jwwgaibu.SO, "V8", math.inf, "V8"),
]


def _drawing():
    d = jwwgaibu.Drawing()
    d.read_bytes(INPUT)
    return d


def _assign(entity, field, value):
    *path, last = field.split(".")
    target = entity
    for name in path:
        target = getattr(target, name)
    setattr(target, last, value)


@pytest.mark.parametrize("kind, field, value, name", RECORD_CASES,
                         ids=[f"{k}-{f}-{v!r}"[:40] for k, f, v, _ in RECORD_CASES])
def test_a_record_field_that_cannot_read_back_is_refused(kind, field, value, name):
    d = _drawing()
    before = d.write_bytes()
    with pytest.raises(REFUSED) as e:
        _assign(d.entities(kind)[0], field, value)
    assert name in str(e.value)
    assert d.write_bytes() == before


@pytest.mark.parametrize("kind, field, value, name", RECORD_CASES[:5],
                         ids=[f"{k}-{f}"[:40] for k, f, _, _ in RECORD_CASES[:5]])
def test_an_append_of_a_record_with_such_a_value_is_refused(kind, field, value, name):
    d = _drawing()
    before = d.write_bytes()
    entries = len(d.order())
    record = d.get_record(kind, 0)
    setattr(record, field, value)
    with pytest.raises(REFUSED) as e:
        d.append(kind, record)
    assert name in str(e.value)
    assert len(d.order()) == entries
    assert d.write_bytes() == before


@pytest.mark.parametrize("kind, field, value, name", RECORD_CASES[:6],
                         ids=[f"{k}-{f}"[:40] for k, f, _, _ in RECORD_CASES[:6]])
def test_an_append_by_fields_with_such_a_value_adds_nothing(kind, field, value, name):
    d = _drawing()
    entries = len(d.order())
    with pytest.raises(REFUSED):
        d.append(kind, d.get_record(kind, 0), **{field: value})
    assert len(d.order()) == entries


@pytest.mark.parametrize("field, value", [
    ("InitLayerGroup", 1000), ("InitLayer", -1), ("PaperWidth", math.nan),
    ("InitTextHeight", math.inf), ("FileParam", "x\r\ny"), ("InitFontName", "f\nn"),
])
def test_a_header_value_that_cannot_read_back_is_refused(field, value):
    d = _drawing()
    before = d.write_bytes()
    with pytest.raises(REFUSED) as e:
        setattr(d.header, field, value)
    assert field in str(e.value)
    assert d.write_bytes() == before


@pytest.mark.parametrize("field, value", [
    ("Color", -7), ("Color", 2**31 - 1), ("LineType", 99), ("LineWidth", -1), ("TextKind", 11),
    ("Text", "L" * 255), ("FontName", "あ" * 127), ("LayerGroup", 15), ("Layer", 0),
])
def test_what_the_reader_can_store_is_taken(field, value):
    d = _drawing()
    text = d.entities(jwwgaibu.TEXT)[0]
    setattr(text, field, value)
    assert getattr(text, field) == value


def test_a_first_font_name_of_300_bytes_goes_back_whole():
    data = b"cn$" + b"L" * 300 + b"\r\nch 1 1 1 0 \"a\r\ncn$\r\nch 2 2 1 0 \"b\r\n"
    d = jwwgaibu.Drawing()
    d.read_bytes(data)
    before = d.write_bytes()
    d.header.InitFontName = d.header.InitFontName
    for text in d.entities(jwwgaibu.TEXT):
        text.FontName = text.FontName
    assert d.write_bytes() == before
