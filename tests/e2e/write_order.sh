#!/usr/bin/env bash
# The order in which the command line puts the exchange file on the disk, recorded by the
# preloaded WriteOrderShim: a new file is written, synced, renamed over the old one and only then
# is the folder synced; a file rewritten in place is written with "hq" at its head, synced, given
# its "hd" head, and synced again. Both leave the same bytes.
# Usage: write_order.sh PROGRAM SHIM
set -euo pipefail

program=$(realpath "$1") shim=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
input=$here/../../app/sample/JWC_TEMP.TXT
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL (write order): $*" >&2; exit 1; }

# run CASE: converts the file in $work with the shim loaded; the log, with process ids as N
run() {
  rm -f "$work/log"
  PIMORO_ORDER_LOG=$work/log LD_PRELOAD=$shim timeout -s KILL 30 "$program" --shape 3 --scale 2 \
    --file "$work/JWC_TEMP.TXT" || fail "$1: exit status $?"
  sed -E 's/\.[0-9]+\.([0-9]+)\.new/.N.\1.new/g' "$work/log"
}

cp "$input" "$work/JWC_TEMP.TXT"
got=$(run "a new file")
fresh=$work/JWC_TEMP.TXT.N.0.new
want="write $fresh
fsync $fresh
rename $fresh $work/JWC_TEMP.TXT
fsync $work"
[[ $got == "$want" ]] || fail "a new file: the calls were
$got
where they should be
$want"
cp "$work/JWC_TEMP.TXT" "$work/replaced"

cp "$input" "$work/JWC_TEMP.TXT"
ln "$work/JWC_TEMP.TXT" "$work/other"
got=$(run "in place")
file=$work/JWC_TEMP.TXT
want="write $file
fsync $file
pwrite 0 $file
fsync $file"
[[ $got == "$want" ]] || fail "in place: the calls were
$got
where they should be
$want"
cmp -s "$work/replaced" "$work/JWC_TEMP.TXT" || fail "in place, the result differs from a replace's"
cmp -s "$work/replaced" "$work/other" || fail "in place, the other name differs"
echo "ok (a new file and in place, in order)"
