#!/usr/bin/env bash
# Builds the C# wrapper's assembly from its project file with Mono's xbuild, its examples and
# tests against that assembly, and runs them on a shared library: the wrapper's tests, the round
# trip on every golden and corpus file, the move-layer transform.
# Usage: csharp.sh LIBRARY PASSTHROUGH
set -euo pipefail
library=$(realpath "$1")
passthrough=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v xbuild >/dev/null || fail "no xbuild (Debian's mono-xbuild) to build csharp/JwwGaibu.csproj"
# the intermediate files go to the work folder, not beside the sources
xbuild /nologo /verbosity:quiet /p:OutputPath="$work/" /p:BaseIntermediateOutputPath="$work/obj/" \
  "$root/csharp/JwwGaibu.csproj" >"$work/xbuild.log" 2>&1 || fail "xbuild: $(cat "$work/xbuild.log")"
[[ -f $work/JwwGaibu.dll ]] || fail "xbuild made no JwwGaibu.dll: $(cat "$work/xbuild.log")"
build() { mcs -nologo -warnaserror -r:"$work/JwwGaibu.dll" -out:"$work/$1" "${@:2}"; }
build roundtrip.exe "$root/examples/roundtrip/roundtrip.cs"
build MoveLayer.exe "$root/examples/move-layer/MoveLayer.cs"
build BindingTest.exe "$root/tests/library/BindingTest.cs"

export JWWGAIBU_LIBRARY=$library
mkdir "$work/files"
mono "$work/BindingTest.exe" "$work/files"
"$root/tests/library/roundtrip.sh" "$passthrough" mono "$work/roundtrip.exe"

printf 'lg1\r\nly2\r\nci 0 0 1\r\nly3\r\npt 1 1\r\n' >"$work/JWC_TEMP.TXT"
mono "$work/MoveLayer.exe" 1-2 4-a "$work/JWC_TEMP.TXT" >/dev/null || fail "MoveLayer exited with $?"
want=$'hd\r\nlg4\r\nlyA\r\nlc1\r\nlt1\r\nlw0\r\nci 0 0 1\r\nlg1\r\nly3\r\npn1\r\npt 1 1\r\nly2\r\n'
[[ $(cat "$work/JWC_TEMP.TXT"; echo .) == "$want." ]] || fail "MoveLayer wrote: $(cat -A "$work/JWC_TEMP.TXT")"

# Without the variable the library beside the program is taken.
unset JWWGAIBU_LIBRARY
cp "$library" "$work/libjwwgaibu.so.1"
printf 'lg1\r\nly2\r\nci 0 0 1\r\n' >"$work/JWC_TEMP.TXT"
mono "$work/MoveLayer.exe" 1-2 0-0 >/dev/null || fail "MoveLayer beside its library exited with $?"
grep -q $'^ci 0 0 1\r$' "$work/JWC_TEMP.TXT" || fail "MoveLayer beside its library wrote: $(cat -A "$work/JWC_TEMP.TXT")"
echo "1 passed, 0 failed (MoveLayer)"
