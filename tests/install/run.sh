#!/usr/bin/env bash
# Installs the exchange library from a build into a fresh prefix and builds programs outside the
# tree on it alone: the documented example with CMake and with pkg-config, the recolour example
# transform with its own tests, and on the shared library the C round trip (CMake and
# pkg-config), the Python package installed by pip and the C# example. Each program then runs on
# a small exchange file.
# Usage: run.sh BUILD_DIR
set -euo pipefail

build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# The consumers are held to the project's own warnings, so the public headers must pass them.
warnings="-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast"
warnings+=" -Wundef -Wdouble-promotion -Werror"
jobs=$(nproc 2>/dev/null || echo 2)

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "install: $(cat "$work/install.log")"

# Only the libraries, their headers and the package files: nothing of the tool, UI or tests.
unexpected=$(find "$prefix" \( -type f -o -type l \) -printf '%P\n' | sort |
  grep -Ev '^lib[^/]*/(libjwwgaibu\.a|libmyfunc\.a|libjwwgaibu\.so(\.1(\.[0-9]+\.[0-9]+)?)?|cmake/JwwGaibu/JwwGaibu[A-Za-z-]*\.cmake|pkgconfig/jwwgaibu(-c)?\.pc)$' |
  grep -Ev '^include/jwwgaibu/[A-Za-z_]+\.h$' || true)
[[ -z $unexpected ]] || fail "installed beyond the library: $unexpected"
for h in JwwGaibu.h jwwgaibu_c.h JwwGaibuVersion.h Drawing.h Library.h MyFunc.h; do
  [[ -f $prefix/include/jwwgaibu/$h ]] || fail "no $h installed"
done
libdir=$(dirname "$(find "$prefix" -name libjwwgaibu.so.1)")
[[ -L $libdir/libjwwgaibu.so.1 && -L $libdir/libjwwgaibu.so ]] || fail "no links to the shared library"

# A circle of radius 5 on the defaults; the example writes it back with radius 10.
input=$'lc2\r\nci 1 2 5\r\n'
want=$'hd\r\nlg0\r\nly0\r\nlc2\r\nlt1\r\nlw0\r\nci 1 2 10\r\n'
run_example() {
  printf '%s' "$input" >"$work/JWC_TEMP.TXT"
  "$@" "$work/JWC_TEMP.TXT" || fail "$* exited with $?"
  [[ $(cat "$work/JWC_TEMP.TXT"; echo .) == "$want." ]] || fail "$* wrote: $(cat -A "$work/JWC_TEMP.TXT")"
}

cp -r "$here/consumer" "$work/consumer"
cmake -S "$work/consumer" -B "$work/consumer-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="$warnings" >"$work/cmake.log" 2>&1 || fail "configure: $(cat "$work/cmake.log")"
cmake --build "$work/consumer-build" >"$work/build.log" 2>&1 || fail "build: $(cat "$work/build.log")"
run_example "$work/consumer-build/double-circles"
run_example "$work/consumer-build/double-circles-c"
printf 'ci 0 0 1\r\n' >"$work/INTO.TXT"
printf 'lc3\r\nci 5 5 2\r\npt 1 1\r\n' >"$work/FROM.TXT"
"$work/consumer-build/merge-circles" "$work/INTO.TXT" "$work/FROM.TXT" || fail "merge-circles exited with $?"
[[ $(cat "$work/INTO.TXT"; echo .) == $'hd\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\nlw0\r\nci 0 0 1\r\nlc3\r\nci 5 5 2\r\n.' ]] ||
  fail "merge-circles wrote: $(cat -A "$work/INTO.TXT")"
echo "ok (find_package)"

pc_dir=$(dirname "$(find "$prefix" -name jwwgaibu.pc)")
read -ra pc_flags < <(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs jwwgaibu)
# shellcheck disable=SC2086
c++ -std=c++20 $warnings "$work/consumer/DoubleCircles.cpp" "${pc_flags[@]}" \
  -o "$work/pc-double-circles" 2>"$work/pc.log" || fail "pkg-config build: $(cat "$work/pc.log")"
run_example "$work/pc-double-circles"
echo "ok (pkg-config)"

# The documentation shows these very programs: each block after a line "<!-- example: FILE -->"
# is the file's text.
awk -v out="$work/documented" '
  /^<!-- example: .* -->$/ { name = $3; next }
  name != "" && /^```/ && !inside { inside = 1; ++n; file = out "." n; print n, name >(out ".list"); printf "" >file; next }
  inside && /^```$/ { inside = 0; name = ""; next }
  inside { print >file }' "$root/docs/library.md"
shown=0
while read -r n source; do
  cmp -s "$work/documented.$n" "$root/$source" || fail "docs/library.md's example differs from $source"
  shown=$((shown + 1))
done < <(cat "$work/documented.list" 2>/dev/null)
((shown >= 4)) || fail "docs/library.md shows only $shown of the tested examples"
echo "ok (documented examples: $shown)"

cp -r "$root/examples/recolour" "$work/recolour"
cmake -S "$work/recolour" -B "$work/recolour-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="$warnings" >"$work/cmake.log" 2>&1 || fail "configure recolour: $(cat "$work/cmake.log")"
cmake --build "$work/recolour-build" -j"$jobs" >"$work/build.log" 2>&1 ||
  fail "build recolour: $(cat "$work/build.log")"
[[ -x $work/recolour-build/recolour_tests ]] || fail "recolour's tests were not built"
ctest --test-dir "$work/recolour-build" --output-on-failure >"$work/ctest.log" 2>&1 ||
  fail "recolour's tests: $(cat "$work/ctest.log")"
grep -E '^[0-9]+% tests passed' "$work/ctest.log"
printf 'lc2\r\nci 1 2 5\r\n' >"$work/recolour-build/JWC_TEMP.TXT"
"$work/recolour-build/recolour" --line-colour 4 || fail "recolour exited with $?"
[[ $(cat "$work/recolour-build/JWC_TEMP.TXT"; echo .) == $'hd\r\nlg0\r\nly0\r\nlc4\r\nlt1\r\nlw0\r\nci 1 2 5\r\n.' ]] ||
  fail "recolour wrote: $(cat -A "$work/recolour-build/JWC_TEMP.TXT")"
echo "ok (recolour)"

# The C API on the installed shared library, through CMake and through pkg-config.
golden=$root/app/sample/JWC_TEMP.TXT
passthrough=$build/tests/library/passthrough
"$passthrough" "$golden" "$work/want.TXT" || fail "passthrough exited with $?"
cp -r "$root/examples/roundtrip" "$work/roundtrip"
cmake -S "$work/roundtrip" -B "$work/roundtrip-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS="-Wall -Wextra -pedantic -Werror" >"$work/cmake.log" 2>&1 ||
  fail "configure roundtrip: $(cat "$work/cmake.log")"
cmake --build "$work/roundtrip-build" >"$work/build.log" 2>&1 || fail "build roundtrip: $(cat "$work/build.log")"
"$work/roundtrip-build/roundtrip" "$golden" "$work/got.TXT" || fail "roundtrip exited with $?"
cmp -s "$work/want.TXT" "$work/got.TXT" || fail "the installed C round trip differs from the pass-through"
read -ra pc_c_flags < <(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs jwwgaibu-c)
cc -std=c99 -Wall -Wextra -pedantic -Werror "$root/examples/roundtrip/roundtrip.c" "${pc_c_flags[@]}" \
  -o "$work/pc-roundtrip" 2>"$work/pc.log" || fail "pkg-config build of roundtrip: $(cat "$work/pc.log")"
LD_LIBRARY_PATH=$libdir "$work/pc-roundtrip" "$golden" "$work/got.TXT" || fail "pc-roundtrip exited with $?"
cmp -s "$work/want.TXT" "$work/got.TXT" || fail "the pkg-config C round trip differs from the pass-through"
echo "ok (C API)"

# Python: pip installs the package offline; the library is found on the system's library path.
moved=$'hd\r\nlg4\r\nlyA\r\nlc1\r\nlt1\r\nlw0\r\nci 0 0 1\r\nlg1\r\nly3\r\npn1\r\npt 1 1\r\nly2\r\n'
layers=$'lg1\r\nly2\r\nci 0 0 1\r\nly3\r\npt 1 1\r\n'
if python3 -m pip --version >/dev/null 2>&1; then
  python3 -m pip install --quiet --no-index --target "$work/site" "$root/python" >"$work/pip.log" 2>&1 ||
    fail "pip install: $(cat "$work/pip.log")"
  printf '%s' "$layers" >"$work/JWC_TEMP.TXT"
  PYTHONPATH=$work/site LD_LIBRARY_PATH=$libdir python3 "$root/examples/move-layer/move_layer.py" 1-2 4-a \
    "$work/JWC_TEMP.TXT" >/dev/null || fail "move_layer.py exited with $?"
  [[ $(cat "$work/JWC_TEMP.TXT"; echo .) == "$moved." ]] || fail "move_layer.py wrote: $(cat -A "$work/JWC_TEMP.TXT")"
  run_example env PYTHONPATH="$work/site" LD_LIBRARY_PATH="$libdir" python3 "$here/consumer/double_circles.py"
  echo "ok (Python)"
else
  echo "Python left out: no pip"
fi

# C#: the example transform built with Mono, on the installed library.
if command -v mcs >/dev/null && command -v mono >/dev/null; then
  mcs -nologo -warnaserror -out:"$work/MoveLayer.exe" "$root/csharp/JwwGaibu.cs" \
    "$root/examples/move-layer/MoveLayer.cs" >"$work/mcs.log" 2>&1 || fail "mcs: $(cat "$work/mcs.log")"
  printf '%s' "$layers" >"$work/JWC_TEMP.TXT"
  LD_LIBRARY_PATH=$libdir mono "$work/MoveLayer.exe" 1-2 4-a "$work/JWC_TEMP.TXT" >/dev/null ||
    fail "MoveLayer.exe exited with $?"
  [[ $(cat "$work/JWC_TEMP.TXT"; echo .) == "$moved." ]] || fail "MoveLayer.exe wrote: $(cat -A "$work/JWC_TEMP.TXT")"
  echo "ok (C#)"
else
  echo "C# left out: no Mono"
fi
