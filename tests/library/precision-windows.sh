#!/usr/bin/env bash
# The x87 precision test of the C API on Windows: PrecisionTest.c cross-built against a build's
# jwwgaibu.dll, run under Wine with the DLL beside it, the thread's precision set by _controlfp.
# Usage: precision-windows.sh BUILD_DIR TRIPLE   (build/windows x86_64-w64-mingw32, say)
set -euo pipefail

build=$(realpath "$1")
triple=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
wine=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
[[ $triple == i686-* ]] && wine=${WINE:-$(command -v wine)}
wineserver=${WINESERVER:-$(command -v wineserver || echo "$(dirname "$wine")/wineserver")}
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$triple-gcc" -std=c99 -Wall -Wextra -pedantic -Werror -I"$root/exchange/include" -I"$build/generated" \
  "$root/tests/library/PrecisionTest.c" -o "$work/precision_test.exe" \
  "$build/exchange/jwwgaibu.lib" -static-libgcc || fail "the test does not build for $triple"
cp "$build/exchange/jwwgaibu.dll" "$work/"
cp "$root/tests/library/data/dimensions.TXT" "$root/tests/library/data/dimensions.expected.TXT" "$work/"
mkdir -p "$WINEPREFIX"
"$wineserver" -p
"$wine" wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot: $(cat "$work/wineboot.log")"
(cd "$work" && timeout 50 "$wine" precision_test.exe dimensions.TXT dimensions.expected.TXT . \
  </dev/null >"$work/run.log" 2>&1) || fail "precision_test.exe ($triple) exited with $?: $(cat "$work/run.log")"
tr -d '\r' <"$work/run.log"
