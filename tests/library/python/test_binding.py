"""The Python package on the shared library: failures as exceptions with their line, texts as
str or as the bytes that do not decode, entities changed in place, the library found where it
is looked for, and the example transform."""

import os
import random
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import jwwgaibu

ROOT = Path(__file__).resolve().parents[3]
LIBRARY = os.environ["JWWGAIBU_LIBRARY"]


@pytest.mark.parametrize("data, kind, line, byte_offset", [
    (b"pt 1 2\r\npt 1e400 2\r\n", "number too large", 2, 8),
    (b"\r\n\r\nci 0 0 1e999", "number too large", 3, 4),
])
def test_a_read_that_stops_raises_with_its_line(data, kind, line, byte_offset):
    d = jwwgaibu.Drawing()
    with pytest.raises(jwwgaibu.JwwError) as e:
        d.read_bytes(data)
    assert (e.value.kind, e.value.line, e.value.byte_offset) == (kind, line, byte_offset)
    assert str(line) in str(e.value)


@pytest.mark.parametrize("data, unread", [
    (b"", (0, 0, 0)),
    (b"hd\r\n\r\nci 0 0 1\r\nhq\r\n", (0, 0, 0)),
    (b"ci 0 0 1\r\nzz\r\nPT 1 2\r\n", (2, 2, 10)),
])
def test_a_read_reports_the_lines_no_command_took(data, unread):
    d = jwwgaibu.Drawing()
    assert d.unread_lines == (0, 0, 0)
    d.read_bytes(data)
    assert d.unread_lines == unread
    assert d.unread_lines.byte_offset == unread[2]


def test_random_bytes_read_without_error_and_say_they_were_not_understood(tmp_path):
    noise = random.Random(7).randbytes(1 << 22)
    d = jwwgaibu.Drawing()
    d.read_bytes(noise)
    got = d.unread_lines
    assert got.count > 0 and got.line >= 1
    path = tmp_path / "noise"
    path.write_bytes(noise)
    d.read(path)
    assert d.unread_lines == got
    with pytest.raises(jwwgaibu.MissingFileError):
        d.read(tmp_path / "none")
    assert d.unread_lines == (0, 0, 0)


@pytest.mark.parametrize("make, kind", [
    (lambda p: None, "missing"),
    (lambda p: p.mkdir(), "folder"),
    (lambda p: os.mkfifo(p), "not a regular file"),
])
def test_a_file_that_cannot_be_read_raises_its_kind(tmp_path, make, kind):
    path = tmp_path / "JWC_TEMP.TXT"
    make(path)
    with pytest.raises(jwwgaibu.JwwError) as e:
        jwwgaibu.Drawing.open(path)
    assert e.value.kind == kind


def test_a_write_that_fails_raises(tmp_path):
    d = jwwgaibu.Drawing()
    with pytest.raises(jwwgaibu.JwwError) as e:
        d.write(tmp_path / "no-such-folder" / "JWC_TEMP.TXT")
    assert e.value.kind == "write failed"


def test_texts_are_str_and_undecodable_ones_bytes():
    d = jwwgaibu.Drawing()
    d.read_bytes(b'ch 0 0 1 0 "\x82\xa0\x88\x9f\r\nch 0 0 1 0 "a\x85\x40\r\n')
    first, second = d.entities(jwwgaibu.TEXT)
    assert first.Text == "あ亜"
    assert second.Text == b"a\x85\x40"  # a pair code page 932 leaves unassigned
    first.Text = "①"  # a character of code page 932 only
    second.Text = b"\x83\x41"
    assert [t.Text for t in d.entities(jwwgaibu.TEXT)] == ["①", "ア"]
    assert b'"\x87\x40\r\n' in d.write_bytes()


def test_entities_change_in_place_and_write():
    d = jwwgaibu.Drawing()
    d.read_bytes(b"lc2\r\nci 1 2 5\r\npt 3 4\r\nci 0 0 1\r\n")
    for circle in d.entities(jwwgaibu.CIRCLE):
        circle.R *= 2
    d.entities(jwwgaibu.POINT)[0].remove()
    d.append(jwwgaibu.CIRCLE, Cx=9, Cy=9, R=3, Color=4, LineType=1)
    assert d.write_bytes(LineWidth=2) == (b"hd\r\nlg0\r\nly0\r\nlc2\r\nlt1\r\nlw2\r\nci 1 2 10\r\n"
                                          b"ci 0 0 2\r\nlc4\r\nci 9 9 3\r\n")
    with pytest.raises(AttributeError):
        d.entities(jwwgaibu.CIRCLE)[0].Radius = 1
    with pytest.raises(TypeError):
        d.write_bytes(Colour=1)


def test_nested_records_of_a_dimension_change_in_place():
    d = jwwgaibu.Drawing()
    d.read_bytes(b'msg\r\n0 0 10 0\r\ncs 5 1 1 0 "10\r\n')
    dim = d.entities(jwwgaibu.DIM)[0]
    assert dim.DimText.Text == "10"
    dim.DimText.Text = "ten"
    dim.DimLine.X2 = 20
    assert (dim.DimText.Text, dim.DimLine.X2) == ("ten", 20)


def test_header_values_by_name():
    d = jwwgaibu.Drawing()
    d.read_bytes(b"bz\r\nlg3\r\nci 0 0 1\r\n")
    assert d.header.BzFlag == 1 and d.header.InitLayerGroup == 3
    d.header.BzFlag = 0
    assert not d.write_bytes().startswith(b"hd\r\nbz")


def _import_in_child(env, cwd):
    return subprocess.run([sys.executable, "-c", "import jwwgaibu; print(jwwgaibu._c.lib._name)"],
                          env=env, cwd=cwd, capture_output=True, text=True, timeout=20)


def test_the_library_is_found_by_variable_beside_the_package_and_on_the_system_path(tmp_path):
    package = tmp_path / "site" / "jwwgaibu"
    shutil.copytree(ROOT / "python" / "jwwgaibu", package)
    base = {k: v for k, v in os.environ.items()
            if k not in ("JWWGAIBU_LIBRARY", "LD_LIBRARY_PATH", "PYTHONPATH")}
    base["PYTHONPATH"] = str(tmp_path / "site")

    missing = _import_in_child(base, tmp_path)
    assert missing.returncode != 0 and "JWWGAIBU_LIBRARY" in missing.stderr

    by_variable = _import_in_child(dict(base, JWWGAIBU_LIBRARY=LIBRARY), tmp_path)
    assert by_variable.stdout.strip() == LIBRARY

    wrong = _import_in_child(dict(base, JWWGAIBU_LIBRARY=str(tmp_path / "none.so")), tmp_path)
    assert wrong.returncode != 0  # a path given is the only one tried

    system = _import_in_child(dict(base, LD_LIBRARY_PATH=str(Path(LIBRARY).parent)), tmp_path)
    assert system.returncode == 0 and system.stdout.strip() == "libjwwgaibu.so.1"

    shutil.copy(LIBRARY, package / "libjwwgaibu.so.1")
    beside = _import_in_child(base, tmp_path)
    assert beside.stdout.strip() == str(package / "libjwwgaibu.so.1")


def test_move_layer_moves_every_entity_of_the_layer_and_no_other(tmp_path):
    sys.path.insert(0, str(ROOT / "examples" / "move-layer"))
    try:
        import move_layer
    finally:
        sys.path.pop(0)
    d = jwwgaibu.Drawing()
    # a circle and a dimension on 1-2, a point on 1-3
    d.read_bytes(b'lg1\r\nly2\r\nci 0 0 1\r\nmsg\r\n0 0 10 0\r\ncs 5 1 1 0 "10\r\n'
                 b"ly3\r\npt 1 1\r\n")
    assert move_layer.move_layer(d, (1, 2), (4, 0xA)) == 2
    layers = [(e.LayerGroup, e.Layer) for e in
              (jwwgaibu.Entity(d, k, i) for k, i in d.order())]
    assert layers == [(4, 10), (4, 10), (1, 3)]
    out = d.write_bytes()
    assert out.index(b"lg4\r\nlyA\r\n") < out.index(b"ci 0 0 1") < out.index(b"ly3\r\n")

    path = tmp_path / "JWC_TEMP.TXT"
    path.write_bytes(b"lg1\r\nly2\r\nci 0 0 1\r\n")
    run = subprocess.run([sys.executable, str(ROOT / "examples/move-layer/move_layer.py"), "1-2",
                          "0-0", str(path)], capture_output=True, text=True, timeout=20)
    assert run.returncode == 0, run.stderr
    # the pass closes on the first layer of the input again
    assert path.read_bytes() == (b"hd\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\nlw0\r\nci 0 0 1\r\n"
                                 b"lg1\r\nly2\r\n")
