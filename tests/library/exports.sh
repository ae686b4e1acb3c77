#!/usr/bin/env bash
# The shared library exports exactly the functions its C header declares: libjwwgaibu.so.1 under
# its SONAME, or jwwgaibu.dll by name in its export table.
# Usage: exports.sh LIBRARY HEADER
set -euo pipefail
library=$1
header=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

if [[ $library == *.dll ]]; then
  exported=$(objdump -p "$library" |
    awk '/\[Ordinal\/Name Pointer\] Table/ { inside = 1; next } inside && NF == 0 { inside = 0 }
         inside { print $NF }' | sort)
else
  soname=$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')
  [[ $soname == libjwwgaibu.so.1 ]] || fail "SONAME is '$soname'"
  exported=$(nm -D --defined-only "$library" | awk '{ print $NF }' | sort)
fi
declared=$(grep -oE 'JWW_CALL jww_[a-z0-9_]+' "$header" | awk '{ print $2 }' | sort)
[[ -n $declared ]] || fail "no function found in $header"
[[ $exported == "$declared" ]] || fail "$library: exported and declared differ: $(diff <(echo "$exported") <(echo "$declared"))"
echo "$(wc -l <<<"$exported") passed, 0 failed"
