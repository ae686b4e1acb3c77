#!/usr/bin/env bash
# Runs a round-trip program (COMMAND IN OUT) on every golden file and fuzz-corpus file and
# compares what it wrote with the library's own pass-through of the same file, byte for byte.
# Usage: roundtrip.sh PASSTHROUGH COMMAND...
set -euo pipefail

passthrough=$1
shift
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=("$root"/tests/e2e/input/* "$root"/tests/e2e/expected/* "$root"/app/sample/JWC_TEMP.TXT
  "$root"/fuzz/corpus/pipeline/* "$root"/fuzz/regressions/pipeline/*)
passed=0
failed=0
for f in "${files[@]}"; do
  "$passthrough" "$f" "$work/want"
  if ! "$@" "$f" "$work/got" 2>"$work/stderr"; then
    echo "FAIL: $* exited with $? on ${f#"$root"/}: $(cat "$work/stderr")" >&2
    failed=$((failed + 1))
  elif ! cmp -s "$work/want" "$work/got"; then
    echo "FAIL: ${f#"$root"/}: the round trip differs from the pass-through" >&2
    diff <(cat -A "$work/want") <(cat -A "$work/got") | head -n 10 >&2 || true
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done
echo "$passed passed, $failed failed"
[[ $failed -eq 0 && $passed -gt 20 ]]
