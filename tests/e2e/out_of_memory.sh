#!/usr/bin/env bash
# The command line under address-space limits from too small to read anything up to the first
# that is enough for the whole run, at 4 and 15 threads: each run ends with status 0 and the whole
# result, or with 1, "hq" and the message; never with std::terminate's 134.
# Usage: out_of_memory.sh PROGRAM [POINTS] [STEP above 90 MB, in percent]
set -euo pipefail

program=$(realpath "$1") points=${2:-1200000} step=${3:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL (out of memory): $*" >&2; exit 1; }

# short lines: many points for little memory, so that every stage runs out on some limit
awk -v n="$points" 'BEGIN { for (i = 0; i < n; i++) printf "pt %d %d\r\n", i % 100, i % 37 }' \
  >"$work/input"
cp "$work/input" "$work/JWC_TEMP.TXT"
timeout -s KILL 30 "$program" --shape 3 --scale 2 --file "$work/JWC_TEMP.TXT" >/dev/null ||
  fail "no limit: exit $?"
mv "$work/JWC_TEMP.TXT" "$work/output"

# run THREADS MB: one run under the limit; got is "whole" or "hq"
run() {
  cp "$work/input" "$work/JWC_TEMP.TXT"
  local status=0
  (ulimit -v $(($2 * 1024)) && PIMORO_THREADS=$1 exec timeout -s KILL 30 "$program" --shape 3 \
    --scale 2 --file "$work/JWC_TEMP.TXT") >/dev/null 2>"$work/stderr" || status=$?
  local at="$1 threads, $2 MB"
  case $status in
    0) cmp -s "$work/output" "$work/JWC_TEMP.TXT" || fail "$at: exit 0 without the whole result"
       got=whole ;;
    1) [[ $(cat "$work/JWC_TEMP.TXT") == $'hq\r' ]] || fail "$at: exit 1 without \"hq\""
       grep -q "memory" "$work/stderr" || fail "$at: exit 1 without the message: $(cat "$work/stderr")"
       got=hq ;;
    *) fail "$at: exit status $status: $(tail -n 2 "$work/stderr")" ;;
  esac
}

report=''
for threads in 4 15; do
  whole=0 hq=0 mb=20
  # from too small for anything, closely up to 90 MB, then in growing steps up to the first run
  # with the whole result
  for ((streak = 0; streak < 1 && mb < 4096; mb += (mb < 90 ? 2 : mb * step / 100))); do
    run "$threads" "$mb"
    top=$mb
    if [[ $got == whole ]]; then
      whole=$((whole + 1)) streak=$((streak + 1))
    else
      hq=$((hq + 1)) streak=0
    fi
  done
  report+=" $threads threads: $hq hq, $whole whole, up to $top MB;"
done
echo "ok ($points points:$report)"
