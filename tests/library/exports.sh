#!/usr/bin/env bash
# The shared library exports exactly the functions its C header declares, under its SONAME.
# Usage: exports.sh LIBRARY HEADER
set -euo pipefail
library=$1
header=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

soname=$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')
[[ $soname == libjwwgaibu.so.1 ]] || fail "SONAME is '$soname'"
exported=$(nm -D --defined-only "$library" | awk '{ print $NF }' | sort)
declared=$(grep -oE 'JWW_CALL jww_[a-z0-9_]+' "$header" | awk '{ print $2 }' | sort)
[[ -n $declared ]] || fail "no function found in $header"
[[ $exported == "$declared" ]] || fail "exported and declared differ: $(diff <(echo "$exported") <(echo "$declared"))"
echo "$(wc -l <<<"$exported") passed, 0 failed"
