#!/usr/bin/env bash
# Checks the NuGet package: its files and .nuspec, the machine of each native library, and its
# managed assembly in a Mono program that finds the Linux library in runtimes/linux-x64/native/,
# both where NuGet's client installs the package and where a build copies its assets beside the
# program.
# Usage: nuget.sh PACKAGE.nupkg
set -euo pipefail
package=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

name=$(basename "$package" .nupkg)
version=${name#JwwGaibu.}
want="JwwGaibu.nuspec
LICENSE.txt
[Content_Types].xml
_rels/.rels
lib/net45/JwwGaibu.dll
runtimes/linux-x64/native/libjwwgaibu.so.1
runtimes/win-x64/native/jwwgaibu.dll
runtimes/win-x86/native/jwwgaibu.dll"
got=$(unzip -Z1 "$package" | LC_ALL=C sort)
[[ $got == "$want" ]] || fail "the package holds: $got"

# installed by Debian's NuGet client from a folder as its feed, offline, with a home of its own
mkdir "$work/feed" "$work/home"
cp "$package" "$work/feed/"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config timeout 60 nuget install JwwGaibu \
  -Version "$version" -Source "$work/feed" -OutputDirectory "$work/packages" -NonInteractive \
  >"$work/nuget.log" 2>&1 || fail "nuget install: $(cat "$work/nuget.log")"
pkg=$work/packages/JwwGaibu.$version
unzip -p "$package" JwwGaibu.nuspec >"$work/nuspec"
grep -q "<id>JwwGaibu</id>" "$work/nuspec" || fail "no id in the .nuspec"
grep -q "<version>$version</version>" "$work/nuspec" || fail "the .nuspec is not of $version"
for row in "linux-x64/native/libjwwgaibu.so.1:ELF 64-bit LSB shared object, x86-64" \
  "win-x64/native/jwwgaibu.dll:PE32+ executable (DLL) (console) x86-64" \
  "win-x86/native/jwwgaibu.dll:PE32 executable (DLL) (console) Intel 80386"; do
  f=$pkg/runtimes/${row%%:*}
  [[ $(file -b "$f") == "${row#*:}"* ]] || fail "${row%%:*} is $(file -b "$f")"
done

mkdir "$work/app"
mcs -nologo -warnaserror -r:"$pkg/lib/net45/JwwGaibu.dll" -out:"$work/app/NugetTest.exe" \
  "$root/tests/library/NugetTest.cs"
unset JWWGAIBU_LIBRARY LD_LIBRARY_PATH
# run LIBRARY_WANTED: the program on a circle, from where its assembly is found
run() {
  printf 'lg1\r\nly2\r\nci 0 0 1\r\n' >"$work/JWC_TEMP.TXT"
  local loaded
  loaded=$(timeout 30 mono "$work/app/NugetTest.exe" "$work/JWC_TEMP.TXT") || fail "NugetTest exited with $?"
  [[ $loaded == "$1" ]] || fail "the library loaded is $loaded, not $1"
  grep -q $'^ci 0 0 2\r$' "$work/JWC_TEMP.TXT" || fail "NugetTest wrote: $(cat -A "$work/JWC_TEMP.TXT")"
}
# the assembly in the package's own lib/net45/
MONO_PATH=$pkg/lib/net45 run "$pkg/runtimes/linux-x64/native/libjwwgaibu.so.1"
# a build's output: the assembly beside the program, the native assets under runtimes/
cp "$pkg/lib/net45/JwwGaibu.dll" "$work/app/"
cp -r "$pkg/runtimes" "$work/app/"
run "$work/app/runtimes/linux-x64/native/libjwwgaibu.so.1"
echo "3 passed, 0 failed (the package's files, its libraries' machines, its assembly under Mono)"
