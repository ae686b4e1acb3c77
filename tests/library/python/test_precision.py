"""The bytes a drawing writes do not depend on the x87 precision of the calling thread: with the
thread set to double precision, as some hosts set it, the golden file of dimensions gives its
expected bytes on one thread and on eight, in a file read in chunks too."""

import ctypes
import ctypes.util
import platform
from pathlib import Path

import pytest

import jwwgaibu

DATA = Path(__file__).resolve().parents[1] / "data"

pytestmark = pytest.mark.skipif(
    platform.machine() not in ("x86_64", "AMD64", "i686", "i386") or platform.system() != "Linux",
    reason="the x87 control word is set here through glibc's fenv on Linux")

_libm = ctypes.CDLL(ctypes.util.find_library("m"))


def _set_x87_precision(bits):
    """Sets the precision control of the calling thread's x87 unit: 64 or 53 bits."""
    env = ctypes.create_string_buffer(64)  # fenv_t begins with the x87 control word
    assert _libm.fegetenv(env) == 0
    word = int.from_bytes(env.raw[0:2], "little")
    word = (word & ~0x0300) | (0x0300 if bits == 64 else 0x0200)
    ctypes.memmove(env, word.to_bytes(2, "little"), 2)
    assert _libm.fesetenv(env) == 0


def _written(path, bits, threads):
    jwwgaibu.set_thread_count(threads)
    _set_x87_precision(bits)
    try:
        return jwwgaibu.Drawing.open(path).write_bytes()
    finally:
        _set_x87_precision(64)
        jwwgaibu.set_thread_count(0)


@pytest.mark.parametrize("threads", [1, 8])
def test_the_golden_dimensions_at_double_precision(threads):
    want = (DATA / "dimensions.expected.TXT").read_bytes()
    assert _written(DATA / "dimensions.TXT", 64, threads) == want
    assert _written(DATA / "dimensions.TXT", 53, threads) == want


def test_a_file_read_in_chunks_at_double_precision(tmp_path):
    many = tmp_path / "JWC_TEMP.TXT"
    many.write_bytes((DATA / "dimensions.TXT").read_bytes() * 600)
    want = _written(many, 64, 1)
    assert _written(many, 53, 8) == want
    assert _written(many, 53, 1) == want
