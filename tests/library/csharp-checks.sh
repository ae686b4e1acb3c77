#!/usr/bin/env bash
# Builds BindingChecks.cs on the C# wrapper with Mono and runs it on a shared library: the bytes
# at Mono's double precision and the refusals.
# Usage: csharp-checks.sh LIBRARY
set -euo pipefail
library=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mcs -nologo -warnaserror -out:"$work/BindingChecks.exe" "$root/csharp/JwwGaibu.cs" \
  "$root/tests/library/BindingChecks.cs"
JWWGAIBU_LIBRARY=$library timeout 60 mono "$work/BindingChecks.exe" "$root/tests/library/data" "$work"
