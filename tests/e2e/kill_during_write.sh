#!/usr/bin/env bash
# Kills the real program with SIGKILL at random moments while it writes a large exchange file:
# each time the file must be the input, byte for byte, or the whole output.
# Usage: kill_during_write.sh PROGRAM BENCH [ROUNDS]
set -euo pipefail

program=$1 bench=$2 rounds=${3:-20}
readonly entities=400000

. "$(dirname "$0")/../driver/session.sh"

fail() { echo "FAIL (kill during write): $*" >&2; exit 1; }

start_xvfb

fresh_file() { compgen -G "$work/JWC_TEMP.TXT.*.new" >/dev/null; }
now_us() { echo $(($(date +%s%N) / 1000)); }

# Starts the program on the input and presses Enter in its dialog.
start_and_ok() {
  cp "$work/input" "$work/JWC_TEMP.TXT"
  (cd / && exec "$work/pimoro") &
  app_pid=$!
  wait_for window_titled "$dialog_title" || fail "the dialog did not appear"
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

old=0 new=0
for ((round = 1; round <= rounds; round++)); do
  start_and_ok
  while ! fresh_file; do kill -0 "$app_pid" 2>/dev/null || break; done
  delay=$((RANDOM * span / 32768))
  sleep "$(printf '0.%06d' "$delay")"
  kill -9 "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=''
  if cmp -s "$work/input" "$work/JWC_TEMP.TXT"; then
    old=$((old + 1))
  elif cmp -s "$work/output" "$work/JWC_TEMP.TXT"; then
    new=$((new + 1))
  else
    fail "round $round, killed ${delay} us into the write: $(stat -c %s "$work/JWC_TEMP.TXT") bytes, neither the input nor the output"
  fi
  rm -f "$work"/JWC_TEMP.TXT.*.new
done
echo "ok (killed $rounds times within a write of ${span} us: $old left the input, $new the output)"
