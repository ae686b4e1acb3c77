#!/usr/bin/env bash
# The cross install as a Windows author uses it: install a cross build into a fresh prefix,
# cross-build the recolour example (C++, static) and the C round trip (on the DLL) against it
# through the toolchain file and CMAKE_PREFIX_PATH, and run both under Wine from a folder named
# 日本語, where a path taken from argv would break.
# Usage: windows.sh BUILD_DIR TOOLCHAIN_NAME   (build/windows mingw-w64-x86_64, say)
set -euo pipefail

build=$(realpath "$1")
toolchain=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
wine=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
[[ $toolchain == *i686* ]] && wine=${WINE:-$(command -v wine)}
wineserver=${WINESERVER:-$(command -v wineserver || echo "$(dirname "$wine")/wineserver")}
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "install: $(cat "$work/install.log")"
for f in bin/jwwgaibu.dll lib/jwwgaibu.lib lib/libjwwgaibu.a lib/libmyfunc.a include/jwwgaibu/jwwgaibu_c.h \
  lib/cmake/JwwGaibu/JwwGaibuConfig.cmake lib/pkgconfig/jwwgaibu.pc lib/pkgconfig/jwwgaibu-c.pc; do
  [[ -f $prefix/$f ]] || fail "the cross install has no $f"
done

# cross_build NAME: the example of that name, found by find_package through CMAKE_PREFIX_PATH
cross_build() {
  cp -r "$root/examples/$1" "$work/$1"
  cmake -S "$work/$1" -B "$work/$1-build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake.log" 2>&1 ||
    fail "configure $1: $(cat "$work/cmake.log")"
  cmake --build "$work/$1-build" --target "$2" >"$work/build.log" 2>&1 || fail "build $1: $(cat "$work/build.log")"
}
cross_build recolour recolour
cross_build roundtrip roundtrip

folder=$work/日本語
mkdir "$folder"
cp "$work/recolour-build/recolour.exe" "$work/roundtrip-build/roundtrip.exe" "$prefix/bin/jwwgaibu.dll" "$folder/"
mkdir -p "$WINEPREFIX"
"$wineserver" -p
"$wine" wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot: $(cat "$work/wineboot.log")"

printf 'lc2\r\nci 1 2 5\r\n' >"$folder/JWC_TEMP.TXT"
timeout 60 "$wine" "$folder/recolour.exe" --line-colour 4 </dev/null >"$work/run.log" 2>&1 ||
  fail "recolour.exe exited with $?: $(cat "$work/run.log")"
[[ $(cat "$folder/JWC_TEMP.TXT"; echo .) == $'hd\r\nlg0\r\nly0\r\nlc4\r\nlt1\r\nlw0\r\nci 1 2 5\r\n.' ]] ||
  fail "recolour.exe in 日本語 wrote: $(cat -A "$folder/JWC_TEMP.TXT")"
echo "ok (recolour.exe beside its exchange file in 日本語)"

cp "$root/app/sample/JWC_TEMP.TXT" "$folder/IN.TXT"
(cd "$folder" && timeout 60 "$wine" roundtrip.exe IN.TXT OUT.TXT </dev/null >"$work/run.log" 2>&1) ||
  fail "roundtrip.exe exited with $?: $(cat "$work/run.log")"
"$build/../linux/tests/library/passthrough" "$folder/IN.TXT" "$work/want.TXT" 2>/dev/null ||
  fail "no Linux pass-through to compare with: build build/linux first"
cmp -s "$work/want.TXT" "$folder/OUT.TXT" || fail "roundtrip.exe on jwwgaibu.dll differs from the pass-through"
echo "ok (roundtrip.exe on jwwgaibu.dll)"
