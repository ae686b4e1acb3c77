"""The package as pip installs it: the Linux wheel with the library inside, installed offline into
a fresh virtual environment and used with no variable set; the Windows wheels, which no Windows
Python can run here, opened and their layout checked down to the machine of each DLL; the sdist
and the editable install; the same bytes from the same inputs."""

import base64
import hashlib
import os
import struct
import subprocess
import sys
import tarfile
import zipfile
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "python"))
import wheel_backend  # noqa: E402

LIBRARY = os.environ["JWWGAIBU_LIBRARY"]
VERSION = wheel_backend._version()
# what tells the package where to look, none of which an installed package may need
CLEAN_ENV = {k: v for k, v in os.environ.items()
             if k not in ("JWWGAIBU_LIBRARY", "LD_LIBRARY_PATH", "PYTHONPATH")}
USE = ("import sys, jwwgaibu\n"
       "d = jwwgaibu.Drawing.open(sys.argv[1])\n"
       "for circle in d.entities(jwwgaibu.CIRCLE):\n"
       "    circle.R *= 2\n"
       "d.write(sys.argv[1])\n"
       "print(jwwgaibu._c.lib._name)\n")


def run(command, **kwargs):
    done = subprocess.run(command, capture_output=True, text=True, timeout=30, **kwargs)
    assert done.returncode == 0, done.stdout + done.stderr
    return done.stdout


@pytest.fixture(scope="module")
def venv_python(tmp_path_factory):
    """A fresh virtual environment without pip's network: every install below is offline."""
    where = tmp_path_factory.mktemp("venv")
    run([sys.executable, "-m", "venv", "--without-pip", str(where)], env=CLEAN_ENV)
    return where / "bin" / "python"


def pip_install(python, *args):
    # this interpreter's pip installs into the environment, which holds none of its own
    return run([sys.executable, "-m", "pip", "--python", str(python), "install", "--no-index",
                "--no-cache-dir",
                "--disable-pip-version-check", "-q", *args], env=CLEAN_ENV)


def check_record(whl):
    """Every file of the wheel is in its RECORD with its hash and size, as pip checks."""
    with zipfile.ZipFile(whl) as z:
        record = next(n for n in z.namelist() if n.endswith(".dist-info/RECORD"))
        rows = [line.split(",") for line in z.read(record).decode().splitlines()]
        listed = {name: (digest, size) for name, digest, size in rows}
        assert sorted(listed) == sorted(z.namelist())
        for name in z.namelist():
            if name != record:
                data = z.read(name)
                digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=")
                assert listed[name] == ("sha256=" + digest.decode(), str(len(data)))
        return z.namelist(), z.read(record.replace("RECORD", "WHEEL")).decode()


def test_the_linux_wheel_installs_offline_and_finds_its_own_library(tmp_path, venv_python):
    name = wheel_backend.build_wheel(str(tmp_path), {"library": LIBRARY, "tag": "linux_x86_64"})
    assert name == f"jwwgaibu-{VERSION}-py3-none-linux_x86_64.whl"
    names, wheel = check_record(tmp_path / name)
    assert "jwwgaibu/lib/linux_x86_64/libjwwgaibu.so.1" in names and "jwwgaibu/py.typed" in names
    assert "Tag: py3-none-linux_x86_64" in wheel and "Root-Is-Purelib: false" in wheel
    pip_install(venv_python, str(tmp_path / name))
    exchange = tmp_path / "JWC_TEMP.TXT"
    exchange.write_bytes(b"ci 1 2 5\r\n")
    loaded = run([str(venv_python), "-c", USE, str(exchange)], env=CLEAN_ENV, cwd=tmp_path)
    site = Path(run([str(venv_python), "-c", "import sysconfig; print(sysconfig.get_paths()"
                     "['purelib'])"], env=CLEAN_ENV).strip())
    assert Path(loaded.strip()) == site / "jwwgaibu/lib/linux_x86_64/libjwwgaibu.so.1"
    assert exchange.read_bytes() == b"hd\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\nlw0\r\nci 1 2 10\r\n"
    # the variable still overrides what the package carries
    given = run([str(venv_python), "-c", "import jwwgaibu; print(jwwgaibu._c.lib._name)"],
                env=dict(CLEAN_ENV, JWWGAIBU_LIBRARY=LIBRARY), cwd=tmp_path)
    assert given.strip() == LIBRARY


def test_the_same_inputs_give_the_same_bytes(tmp_path):
    for folder in ("a", "b"):
        (tmp_path / folder).mkdir()
        wheel_backend.build_wheel(str(tmp_path / folder), {"library": LIBRARY, "tag": "win32"})
        wheel_backend.build_sdist(str(tmp_path / folder))
    for built in (tmp_path / "a").iterdir():
        assert built.read_bytes() == (tmp_path / "b" / built.name).read_bytes(), built.name


def test_the_sdist_holds_the_sources_and_installs_offline(tmp_path, venv_python):
    name = wheel_backend.build_sdist(str(tmp_path))
    with tarfile.open(tmp_path / name) as tar:
        names = tar.getnames()
    base = f"jwwgaibu-{VERSION}"
    assert sorted(names) == sorted(f"{base}/{n}" for n in (
        "PKG-INFO", "pyproject.toml", "wheel_backend.py", "jwwgaibu/__init__.py",
        "jwwgaibu/_c.py", "jwwgaibu/py.typed"))
    pip_install(venv_python, "--force-reinstall", str(tmp_path / name))
    # built from the sdist, the pure wheel finds the library through the variable
    out = run([str(venv_python), "-c", "import jwwgaibu; print(jwwgaibu.version())"],
              env=dict(CLEAN_ENV, JWWGAIBU_LIBRARY=LIBRARY), cwd=tmp_path)
    assert out.strip() == str(tuple(int(p) for p in VERSION.split(".")))


def test_an_editable_install_imports_the_sources(tmp_path, venv_python):
    pip_install(venv_python, "--force-reinstall", "-e", str(ROOT / "python"))
    out = run([str(venv_python), "-c", "import jwwgaibu; print(jwwgaibu.__file__)"],
              env=dict(CLEAN_ENV, JWWGAIBU_LIBRARY=LIBRARY), cwd=tmp_path)
    assert Path(out.strip()) == ROOT / "python" / "jwwgaibu" / "__init__.py"


def pe_machine(data):
    """The machine field of a PE file's header: 0x8664 for x64, 0x14c for x86."""
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[offset:offset + 4] == b"PE\0\0"
    return struct.unpack_from("<H", data, offset + 4)[0]


def windows_wheels(tmp_path):
    """The wheels as scripts/package-python writes them, from the builds of the Windows DLLs."""
    builds = [ROOT / "build" / b for b in ("windows", "windows-x86")]
    if not all((b / "exchange" / "jwwgaibu.dll").is_file() for b in builds):
        pytest.skip("no Windows DLLs built (./scripts/build-windows)")
    listed = run([str(ROOT / "scripts" / "package-python"), str(tmp_path),
                  str(Path(LIBRARY).parents[1]), *map(str, builds)])
    return [Path(line) for line in listed.split()]


@pytest.mark.parametrize("tag, machine", [("win_amd64", 0x8664), ("win32", 0x14C)])
def test_each_windows_wheel_holds_the_dll_of_its_architecture(tmp_path, tag, machine):
    wheels = windows_wheels(tmp_path)
    assert [w.name for w in wheels] == [f"jwwgaibu-{VERSION}-py3-none-{t}.whl" for t in
                                        ("linux_x86_64", "win_amd64", "win32")] + \
        [f"jwwgaibu-{VERSION}.tar.gz"]
    whl = tmp_path / f"jwwgaibu-{VERSION}-py3-none-{tag}.whl"
    names, wheel = check_record(whl)
    assert f"Tag: py3-none-{tag}" in wheel
    assert [n for n in names if "/lib/" in n] == [f"jwwgaibu/lib/{tag}/jwwgaibu.dll"]
    with zipfile.ZipFile(whl) as z:
        assert pe_machine(z.read(f"jwwgaibu/lib/{tag}/jwwgaibu.dll")) == machine


@pytest.mark.parametrize("pointer, tag", [(8, "win_amd64"), (4, "win32")])
def test_a_windows_python_looks_for_the_dll_of_its_own_architecture(monkeypatch, pointer, tag):
    from jwwgaibu import _c
    monkeypatch.setattr(_c.sys, "platform", "win32")
    monkeypatch.setattr(_c.struct, "calcsize", lambda fmt: pointer)
    monkeypatch.delenv("JWWGAIBU_LIBRARY")
    monkeypatch.setenv("PATH", "")
    assert _c.platform_tag() == tag
    here = Path(_c.__file__).resolve().parent
    own = here / "lib" / tag / "jwwgaibu.dll"
    other = here / "lib" / ({"win32", "win_amd64"} - {tag}).pop() / "jwwgaibu.dll"
    try:
        for dll in (own, other):
            dll.parent.mkdir(parents=True)
            dll.write_bytes(b"MZ")
        assert _c._candidates() == [str(own)]  # by full path, never the other one
    finally:
        for dll in (own, other):
            dll.unlink()
            dll.parent.rmdir()
        (here / "lib").rmdir()
