"""The package as a Python author expects it: a drawing as a sequence of its entities, kinds as
an IntEnum, failures as the built-in exceptions, wrong types and ranges refused before they
reach the library, and changes held by kind that reach the file as they would one by one."""

import ctypes
import enum
import inspect
import math
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import pytest

import jwwgaibu

SAMPLE = (b"lg1\r\nly2\r\nci 1 2 5\r\npt 3 4\r\nch 0 0 1 0 \"ab\r\nci 0 0 1\r\n"
          b"pt 5 6\r\nci 7 7 2\r\n")


def drawing(data=SAMPLE):
    d = jwwgaibu.Drawing()
    d.read_bytes(data)
    return d


def test_a_drawing_is_a_sequence_of_its_entities_in_file_order():
    d = drawing()
    kinds = [e.kind for e in d]
    assert kinds == [jwwgaibu.CIRCLE, jwwgaibu.POINT, jwwgaibu.TEXT, jwwgaibu.CIRCLE,
                     jwwgaibu.POINT, jwwgaibu.CIRCLE]
    assert len(d) == 6
    assert (d[0].R, d[-1].R, [e.X for e in d[1:5:3]]) == (5, 2, [3, 5])
    assert d[2] == jwwgaibu.Entity(d, jwwgaibu.TEXT, 0) and d[2].Text == "ab"
    with pytest.raises(IndexError):
        d[6]


def test_entities_taken_out_are_in_no_listing():
    d = drawing()
    d.remove(jwwgaibu.CIRCLE, 1)
    d.entities(jwwgaibu.POINT)[0].remove()
    assert d.order() == [(jwwgaibu.CIRCLE, 0), (jwwgaibu.TEXT, 0), (jwwgaibu.POINT, 1),
                         (jwwgaibu.CIRCLE, 2)]
    assert len(d) == 4 and [e.index for e in d] == [0, 0, 1, 2]
    assert [c.R for c in d.entities(jwwgaibu.CIRCLE)] == [5, 2]
    assert d.count(jwwgaibu.CIRCLE) == 3  # records stay
    with pytest.raises(ValueError):
        d.remove(jwwgaibu.CIRCLE, 1)  # already out
    d.read_bytes(SAMPLE)
    assert len(d.entities(jwwgaibu.CIRCLE)) == 3  # a read brings them back


def test_kinds_are_an_int_enum_and_the_plain_names_stay():
    assert issubclass(jwwgaibu.Kind, enum.IntEnum)
    assert jwwgaibu.CIRCLE is jwwgaibu.Kind.CIRCLE and jwwgaibu.CIRCLE == 2
    assert jwwgaibu.KINDS["sg"] is jwwgaibu.SG
    d = drawing()
    assert all(type(k) is jwwgaibu.Kind for k, _ in d.order())
    assert len(d.entities(2)) == 3  # the number works as well


@pytest.mark.parametrize("call, error", [
    (lambda d: d.entities("circle"), TypeError),
    (lambda d: d.append("circle"), TypeError),
    (lambda d: d.entities(16), ValueError),
    (lambda d: d.entities(0), ValueError),
    (lambda d: d.entities(2.0), TypeError),
    (lambda d: d.remove(jwwgaibu.POINT, 2 ** 32 + 1), OverflowError),
    (lambda d: d.count(2 ** 31), OverflowError),
    (lambda d: d.get_record(jwwgaibu.CIRCLE, 1.0), TypeError),
    (lambda d: d.read(123), TypeError),
    (lambda d: d.read(None), TypeError),
    (lambda d: d.write(None), TypeError),
    (lambda d: d.read("a\0b"), ValueError),
    (lambda d: d.read_bytes(5), TypeError),
    (lambda d: d.read_bytes("ci 0 0 1"), TypeError),
    (lambda d: d.write_bytes(LineColor=2 ** 32 + 4), OverflowError),
    (lambda d: d.write_bytes(LineColor="4"), TypeError),
    (lambda d: d.set_name(1, 0, 7), TypeError),
    (lambda d: d.set_record(jwwgaibu.CIRCLE, 0, d.get_record(jwwgaibu.POINT, 0)), TypeError),
    (lambda d: setattr(d[0], "R", "5"), TypeError),
    (lambda d: setattr(d[0], "R", None), TypeError),
    (lambda d: setattr(d[0], "Color", 4.5), TypeError),
    (lambda d: setattr(d[0], "Color", 2 ** 32 + 4), OverflowError),
    (lambda d: setattr(d[0], "Color", -2 ** 31 - 1), OverflowError),
    (lambda d: setattr(d[2], "Text", 123), TypeError),
    (lambda d: setattr(d[2], "Text", None), TypeError),
    (lambda d: setattr(d[2], "Text", "\u00e9"), ValueError),  # no Shift_JIS code
    (lambda d: setattr(d.header, "BzFlag", 2 ** 32 + 1), OverflowError),
    (lambda d: setattr(d.header, "PaperWidth", "wide"), TypeError),
])
def test_wrong_types_and_ranges_are_refused_and_change_nothing(call, error):
    d = drawing()
    before = d.write_bytes()
    with pytest.raises(error):
        call(d)
    assert d.write_bytes() == before


def library_record(d, kind, index):
    """The record as the library holds it, past the changes the drawing still holds."""
    record = jwwgaibu._c.RECORDS[kind]()
    jwwgaibu._c.lib.jww_get(d._handle, kind, index, ctypes.byref(record), ctypes.sizeof(record))
    return record


@pytest.mark.parametrize("field, value, raw", [
    ("Text", "a\r\nci 9 9 9", b"a\r\nci 9 9 9"),
    ("Text", b"a\0b", b"a\0b"),
    ("FontName", "x" * 256, b"x" * 255),
    ("Layer", 99, 99),
    ("LayerGroup", -1, -1),
    ("R", math.inf, math.inf),
], ids=["CR LF", "NUL", "256 bytes", "layer 99", "layer group -1", "infinite"])
def test_a_value_the_library_may_refuse_goes_to_it_where_it_is_assigned(field, value, raw):
    d = drawing()
    entity = d[2] if field in ("Text", "FontName") else d[0]
    before = d.write_bytes()
    try:
        setattr(entity, field, value)
    except jwwgaibu.BadArgumentError as e:
        assert isinstance(e, ValueError) and e.status == 7 and e.message
        assert d.write_bytes() == before and getattr(entity, field) != value
    else:
        stored = getattr(library_record(d, entity.kind, entity.index), field)
        if isinstance(stored, jwwgaibu._c.Bytes):
            stored = ctypes.string_at(stored.data, stored.size)
        assert stored == raw  # already in the library, not held back
    # an ordinary value waits for the next write
    entity.Color = 6
    assert library_record(d, entity.kind, entity.index).Color != 6
    assert entity.Color == 6 and d.get_record(entity.kind, entity.index).Color == 6


def test_changes_by_kind_write_what_changes_one_by_one_write():
    by_kind, one_by_one = drawing(), drawing()
    for circle in by_kind.entities(jwwgaibu.CIRCLE):
        circle.R *= 2
        circle.Color = 3
    by_kind[2].Text = "寸法"
    by_kind[2].FontName = "ＭＳ ゴシック"
    for index in range(3):
        record = one_by_one.get_record(jwwgaibu.CIRCLE, index)
        record.R *= 2
        record.Color = 3
        one_by_one.set_record(jwwgaibu.CIRCLE, index, record)
    text = one_by_one.entities(jwwgaibu.TEXT)[0]
    text.Text, text.FontName = "寸法", "ＭＳ ゴシック"
    assert b"ci 1 2 10\r\n" in by_kind.write_bytes()
    assert by_kind.write_bytes() == one_by_one.write_bytes()
    # what was written back reads back, also after the records were fetched again
    assert [c.R for c in by_kind.entities(jwwgaibu.CIRCLE)] == [10, 2, 4]
    assert by_kind[2].Text == "寸法" and by_kind[2].FontName == "ＭＳ ゴシック"


def test_an_entity_sees_changes_made_through_records_and_appends():
    d = drawing()
    circle = d[0]
    assert circle.R == 5
    record = d.get_record(jwwgaibu.CIRCLE, 0)
    record.R = 8
    d.set_record(jwwgaibu.CIRCLE, 0, record)
    assert circle.R == 8
    added = d.append(jwwgaibu.CIRCLE, Cx=1, Cy=1, R=4)
    assert (len(d.entities(jwwgaibu.CIRCLE)), added.R, d[-1] == added) == (4, 4, True)
    d.read_bytes(b"ci 0 0 3\r\n")
    assert circle.R == 3


def test_close_frees_and_a_closed_drawing_refuses():
    d = drawing()
    entity = d[0]
    d.close()
    d.close()
    for call in (lambda: d.write_bytes(), lambda: len(d), lambda: d.count(1), lambda: entity.R):
        with pytest.raises(ValueError):
            call()
    with drawing() as d:
        assert len(d) == 6
    with pytest.raises(ValueError):
        d.order()


@pytest.fixture
def shared_folder():
    """A folder an unprivileged user can enter, unlike pytest's own."""
    folder = tempfile.mkdtemp()
    os.chmod(folder, 0o755)
    yield pathlib.Path(folder)
    shutil.rmtree(folder)


def test_failures_are_the_built_in_exceptions(shared_folder):
    missing = shared_folder / "none.TXT"
    cases = [(lambda: jwwgaibu.Drawing.open(missing), FileNotFoundError),
             (lambda: jwwgaibu.Drawing.open(shared_folder), IsADirectoryError),
             (lambda: drawing().read_bytes(b"ci 1e999 0 1"), ValueError),
             (lambda: jwwgaibu.Drawing.open(str(missing).encode()), FileNotFoundError)]
    for call, error in cases:
        with pytest.raises(error) as e:
            call()
        assert isinstance(e.value, jwwgaibu.JwwError) and str(e.value) == e.value.message
    path = shared_folder / "JWC_TEMP.TXT"
    path.write_bytes(SAMPLE)
    assert len(jwwgaibu.Drawing.open(path)) == 6  # a pathlib.Path


def test_a_file_refused_for_permissions_is_a_permission_error(shared_folder):
    path = shared_folder / "JWC_TEMP.TXT"
    path.write_bytes(SAMPLE)
    path.chmod(0)
    os.chmod(shared_folder, 0o555)
    script = ("import jwwgaibu, sys\n"
              "for call in (lambda: jwwgaibu.Drawing.open(sys.argv[1]),\n"
              "             lambda: jwwgaibu.Drawing().write(sys.argv[2])):\n"
              "    try:\n"
              "        call()\n"
              "    except PermissionError as e:\n"
              "        print(type(e).__name__, e.errno, e.kind)\n")
    command = [sys.executable, "-c", script, str(path), str(shared_folder / "new.TXT")]
    if os.geteuid() == 0:
        if not shutil.which("setpriv"):
            pytest.skip("running as root without setpriv to drop privileges")
        command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
    run = subprocess.run(command, capture_output=True, text=True, timeout=20,
                         env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
    os.chmod(shared_folder, 0o755)
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines() == ["AccessError 13 read error", "AccessError 13 write failed"]


def public_names():
    for name in jwwgaibu.__all__:
        value = getattr(jwwgaibu, name)
        if inspect.isclass(value) or inspect.isfunction(value):
            yield name, value
            for member, attr in vars(value).items():
                if not member.startswith("_") and (inspect.isfunction(attr) or
                                                   isinstance(attr, (property, classmethod,
                                                                     staticmethod))):
                    yield f"{name}.{member}", attr


def test_every_public_name_is_documented_and_typed():
    undocumented = [name for name, value in public_names()
                    if not (getattr(value, "__doc__", None) or "").strip()]
    assert undocumented == []
    untyped = [name for name, value in public_names() if inspect.isfunction(value)
               and "return" not in value.__annotations__]
    assert untyped == []
    assert (pathlib.Path(jwwgaibu.__file__).parent / "py.typed").is_file()


GOLDEN = sorted((pathlib.Path(__file__).resolve().parents[3] / "tests" / "e2e").glob("*/*.TXT"))


@pytest.mark.parametrize("path", GOLDEN, ids=[p.name for p in GOLDEN])
def test_entities_of_a_kind_are_those_the_order_lists(path):
    d = jwwgaibu.Drawing()
    try:
        d.read(path)
    except jwwgaibu.JwwError:
        pass  # what came before the line where reading stopped is there
    if len(d) > 1:
        d[len(d) // 2].remove()
    for kind in jwwgaibu.KINDS.values():
        assert [e.index for e in d.entities(kind)] == [i for k, i in d.order() if k == kind]
