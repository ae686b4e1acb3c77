#!/usr/bin/env bash
# Ends the real program with a signal at random moments while it writes a large exchange file:
# each time the file must be the input, byte for byte, or the whole output. SIGKILL leaves the new
# file beside it, which the next run removes before it reads; SIGTERM, SIGINT and SIGHUP leave
# nothing beside the file.
# Usage: kill_during_write.sh PROGRAM BENCH [ROUNDS of each signal]
set -euo pipefail

program=$1 bench=$2 rounds=${3:-20}
readonly entities=400000

. "$(dirname "$0")/../driver/session.sh"

fail() { echo "FAIL (kill during write): $*" >&2; exit 1; }

start_xvfb

fresh_file() { compgen -G "$work/JWC_TEMP.TXT.*.new" >/dev/null; }
now_us() { echo $(($(date +%s%N) / 1000)); }

# Starts the program on the input and presses Enter in its dialog; a new file a killed run left
# must be gone once the dialog is there.
start_and_ok() {
  cp "$work/input" "$work/JWC_TEMP.TXT"
  # a background job of a script ignores SIGINT unless it is given back its default
  (cd / && exec env --default-signal=INT "$work/pimoro") &
  app_pid=$!
  wait_for window_titled "$dialog_title" || fail "the dialog did not appear"
  if fresh_file; then
    fail "the new file a killed run left was not removed at the start: $(ls "$work")"
  fi
  xdotool windowfocus --sync "$(window_titled "$dialog_title")" 2>/dev/null || true
  key Return
}

cp "$program" "$work/pimoro"
"$bench" --generate "$work/input" "$entities" >/dev/null

# One whole run gives the output and how long the new file stands beside the old one.
start_and_ok
while ! fresh_file; do kill -0 "$app_pid" 2>/dev/null || fail "no new file was written"; done
began=$(now_us)
wait "$app_pid" || fail "the program failed"
app_pid=''
span=$(($(now_us) - began))
cp "$work/JWC_TEMP.TXT" "$work/output"
cmp -s "$work/input" "$work/output" && fail "OK did not change the file"
fresh_file && fail "a new file was left beside the exchange file"

report=''
for signal in KILL TERM INT HUP; do
  old=0 new=0 ended=0
  for ((round = 1; round <= rounds; round++)); do
    start_and_ok
    while ! fresh_file; do kill -0 "$app_pid" 2>/dev/null || break; done
    delay=$((RANDOM * span / 32768))
    sleep "$(printf '0.%06d' "$delay")"
    kill -s "$signal" "$app_pid" 2>/dev/null || true
    status=0
    wait "$app_pid" 2>/dev/null || status=$?
    app_pid=''
    at="SIG$signal, round $round, ${delay} us into the write"
    if cmp -s "$work/input" "$work/JWC_TEMP.TXT"; then
      old=$((old + 1))
    elif cmp -s "$work/output" "$work/JWC_TEMP.TXT"; then
      new=$((new + 1))
    else
      fail "$at: $(stat -c %s "$work/JWC_TEMP.TXT") bytes, neither the input nor the output"
    fi
    # ended by the signal itself, or done with the write before it came
    ((status == 0)) || ((status == 128 + $(kill -l "$signal"))) || fail "$at: exit status $status"
    ((status == 0)) || ended=$((ended + 1))
    if [[ $signal != KILL ]] && fresh_file; then
      fail "$at: left $(cd "$work" && echo JWC_TEMP.TXT.*.new) beside the file"
    fi
  done
  report+=" SIG$signal: $old input, $new output, $ended ended by it;"
done
echo "ok ($rounds rounds of each signal within a write of ${span} us:$report)"
