"""The build backend of the package, with Python's own library alone, so that pip builds it
offline without fetching a build tool.

- build_wheel: the pure wheel (py3-none-any), which finds the shared library through
  JWWGAIBU_LIBRARY or the system; with the config settings library=PATH and tag=TAG
  (linux_x86_64, win_amd64, win32) the wheel of that platform with the library inside, under
  jwwgaibu/lib/TAG/.
- build_sdist: the package's sources.
- build_editable: a wheel that puts this folder on the path, so that changes here take effect.

Every archive has fixed times (SOURCE_DATE_EPOCH, else 1980), modes and order: the same inputs
give the same bytes.
"""

import base64
import gzip
import hashlib
import io
import os
import re
import tarfile
import time
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
NAME = "jwwgaibu"
TAGS = {"linux_x86_64": "libjwwgaibu.so.1", "win_amd64": "jwwgaibu.dll", "win32": "jwwgaibu.dll"}
SOURCES = ["pyproject.toml", "wheel_backend.py"]


def _version():
    return re.search(r'^version = "([^"]+)"', (HERE / "pyproject.toml").read_text(), re.M)[1]


def _metadata():
    return (f"Metadata-Version: 2.1\nName: {NAME}\nVersion: {_version()}\n"
            "Summary: The CAD program's exchange file from Python, on the jwwgaibu shared "
            "library\nRequires-Python: >=3.9\nLicense: MIT\n")


def _epoch():
    return max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800)


def _digest(data):
    return "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()


def _package_files():
    root = HERE / NAME
    return {f"{NAME}/{p.relative_to(root).as_posix()}": p.read_bytes()
            for p in sorted(root.rglob("*")) if p.is_file() and p.suffix in (".py", ".typed")
            and "__pycache__" not in p.parts}


def _write_wheel(directory, tag, files):
    version = _version()
    wheel_name = f"{NAME}-{version}-py3-none-{tag}.whl"
    info = f"{NAME}-{version}.dist-info"
    files = dict(files)
    files[f"{info}/METADATA"] = _metadata().encode()
    files[f"{info}/WHEEL"] = (f"Wheel-Version: 1.0\nGenerator: wheel_backend\nRoot-Is-Purelib: "
                              f"{'true' if tag == 'any' else 'false'}\nTag: py3-none-{tag}\n"
                              ).encode()
    record = "".join(f"{name},{_digest(data)},{len(data)}\n" for name, data in files.items())
    files[f"{info}/RECORD"] = (record + f"{info}/RECORD,,\n").encode()
    stamp = time.gmtime(_epoch())[:6]
    with zipfile.ZipFile(Path(directory) / wheel_name, "w", zipfile.ZIP_DEFLATED) as whl:
        for name, data in files.items():
            entry = zipfile.ZipInfo(name, stamp)
            entry.external_attr = (0o755 if name.endswith((".so.1", ".dll")) else 0o644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            whl.writestr(entry, data)
    return wheel_name


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def get_requires_for_build_editable(config_settings=None):
    return []


def _prepare(metadata_directory):
    info = Path(metadata_directory) / f"{NAME}-{_version()}.dist-info"
    info.mkdir(parents=True, exist_ok=True)
    (info / "METADATA").write_text(_metadata())
    return info.name


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    return _prepare(metadata_directory)


def prepare_metadata_for_build_editable(metadata_directory, config_settings=None):
    return _prepare(metadata_directory)


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    settings = config_settings or {}
    library, tag = settings.get("library"), settings.get("tag")
    if (library is None) != (tag is None):
        raise ValueError("library=PATH and tag=TAG go together")
    files = _package_files()
    if library is None:
        return _write_wheel(wheel_directory, "any", files)
    if tag not in TAGS:
        raise ValueError(f"no platform tag {tag}; the tags are {', '.join(TAGS)}")
    files[f"{NAME}/lib/{tag}/{TAGS[tag]}"] = Path(library).read_bytes()
    return _write_wheel(wheel_directory, tag, files)


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    # a path file: the interpreter imports the package from this folder
    return _write_wheel(wheel_directory, "any", {f"_{NAME}_editable.pth": f"{HERE}\n".encode()})


def build_sdist(sdist_directory, config_settings=None):
    base = f"{NAME}-{_version()}"
    files = {name: (HERE / name).read_bytes() for name in SOURCES}
    files.update(_package_files())
    files["PKG-INFO"] = _metadata().encode()
    name = f"{base}.tar.gz"
    with open(Path(sdist_directory) / name, "wb") as out:
        with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=_epoch()) as zipped:
            with tarfile.open(fileobj=zipped, mode="w", format=tarfile.PAX_FORMAT) as tar:
                for path, data in sorted(files.items()):
                    entry = tarfile.TarInfo(f"{base}/{path}")
                    entry.size, entry.mtime, entry.mode = len(data), _epoch(), 0o644
                    tar.addfile(entry, io.BytesIO(data))
    return name
