#!/usr/bin/env bash
# Ends the command line with a signal at random moments while it rewrites a hard-linked file in
# place, and with each of the other signals that end a program while it replaces a file:
# - SIGTERM, SIGINT, SIGHUP in place, at 1 and 4 threads: under each name the selection, the
#   whole result, or nothing (no file, or an empty one); never NUL bytes, never part of a result;
# - SIGKILL in place: a name that begins with "hd" holds the whole result;
# - SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE on the usual path:
#   the selection or the whole result, and nothing beside the file.
# Usage: in_place_signals.sh PROGRAM [ROUNDS of each signal and thread count] [POINTS]
set -euo pipefail

program=$(realpath "$1") rounds=${2:-2} points=${3:-1500000}
work=$(mktemp -d)
app_pid=''
cleanup() {
  if [[ -n $app_pid ]]; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
ulimit -c 0 # SIGQUIT and SIGXCPU would leave a core

fail() { echo "FAIL (signals in place): $*" >&2; exit 1; }
now_us() { echo $(($(date +%s%N) / 1000)); }
# headed FILE HEAD: whether the file's first line is HEAD and CR LF
headed() { cmp -s -n 4 "$1" <(printf '%s\r\n' "$2"); }

awk -v n="$points" 'BEGIN { for (i = 0; i < n; i++) printf "pt %d.%03d %d.%d\r\n", i % 9973, i % 1000, i % 7919, i % 10 }' \
  >"$work/input"

# start THREADS: the program on $work/JWC_TEMP.TXT in the background, every signal at its default
start() {
  PIMORO_THREADS=$1 env --default-signal "$program" --shape 3 --scale 2 \
    --file "$work/JWC_TEMP.TXT" >/dev/null 2>&1 &
  app_pid=$!
}

insize=$(stat -c %s "$work/input")
# running: whether the program still runs (one that has ended but is not waited for does not)
running() {
  local state
  read -r state 2>/dev/null <"/proc/$app_pid/stat" || return 1
  state=${state##*) }
  [[ ${state:0:1} != Z ]]
}
exec {never}<> <(:) # a pipe nothing is ever written into
# until_written LINKED: waits until the write has begun (the file rewritten in place has changed
# size, or the new file is there) or the program has ended
until_written() {
  if [[ $1 == linked ]]; then
    while [[ $(stat -c %s "$work/JWC_TEMP.TXT" 2>/dev/null) == "$insize" ]]; do
      running || return 0
    done
  else
    while ! compgen -G "$work/JWC_TEMP.TXT.*.new" >/dev/null; do
      running || return 0
    done
  fi
}

# finish WHAT: waits up to 20 s for the program to end, then kills it and fails
finish() {
  local i status=0
  for ((i = 0; i < 2000; i++)); do
    running || break
    read -r -t 0.01 -u "$never" || true
  done
  if running; then
    kill -KILL "$app_pid"
    fail "$1: the program did not end within 20 s"
  fi
  wait "$app_pid" 2>/dev/null || status=$?
  app_pid=''
  return "$status"
}

# One whole run in place gives the result and how long its write takes.
cp "$work/input" "$work/JWC_TEMP.TXT"
ln "$work/JWC_TEMP.TXT" "$work/other"
start 4
until_written linked
began=$(now_us)
finish "the whole run" || fail "the program failed"
span=$(($(now_us) - began))
mv "$work/JWC_TEMP.TXT" "$work/output"
headed "$work/output" hd || fail "the result does not begin with hd"

# what NAME: which of the endings the file under that name is, or "part of a result" and the like
# shellcheck disable=SC2094 # the pipe's two sides only read the file
what() {
  if [[ ! -e $1 ]]; then echo nothing
  elif [[ ! -s $1 ]]; then echo empty
  elif cmp -s "$1" "$work/input"; then echo selection
  elif cmp -s "$1" "$work/output"; then echo result
  elif headed "$1" hq; then echo "hq, part written"
  elif tr -d '\000' <"$1" | cmp -s - "$1"; then echo "$(stat -c %s "$1") bytes headed $(head -c 2 "$1")"
  else echo "$(stat -c %s "$1") bytes with NUL bytes"
  fi
}

# round SIGNAL THREADS LINKED: one run ended by SIGNAL at a random moment; what each name holds
round() {
  rm -f "$work"/JWC_TEMP.TXT* "$work/other"
  cp "$work/input" "$work/JWC_TEMP.TXT"
  if [[ $3 == linked ]]; then ln "$work/JWC_TEMP.TXT" "$work/other"; fi
  start "$2"
  until_written "$3"
  local delay=$((RANDOM * span / 32768)) status=0
  # read's time-out sleeps without starting a process, which would take longer than the delay
  local seconds
  printf -v seconds '%d.%06d' $((delay / 1000000)) $((delay % 1000000))
  read -r -t "$seconds" -u "$never" || true
  kill -s "$1" "$app_pid" 2>/dev/null || true
  at="SIG$1 at $2 threads, ${delay} us in"
  finish "$at" || status=$?
  ((status == 0)) || ((status == 128 + $(kill -l "$1"))) || fail "$at: exit status $status"
  for name in JWC_TEMP.TXT other; do
    [[ $name == other && $3 != linked ]] && continue
    local held
    held=$(what "$work/$name")
    case $1/$held in
      */nothing | */empty | */selection | */result) ;;
      KILL/"hq, part written") ;;
      *) fail "$at: $name holds $held" ;;
    esac
    tally["$1/$held"]=$((${tally["$1/$held"]:-0} + 1))
  done
  if compgen -G "$work/JWC_TEMP.TXT.*.new" >/dev/null && [[ $1 != KILL ]]; then
    fail "$at: left $(cd "$work" && echo JWC_TEMP.TXT.*.new) beside the file"
  fi
}

declare -A tally
for threads in 1 4; do
  for signal in TERM INT HUP KILL; do
    for ((r = 0; r < rounds; r++)); do round "$signal" "$threads" linked; done
  done
done
for signal in QUIT USR1 USR2 ALRM VTALRM PROF XCPU PIPE; do
  for ((r = 0; r < rounds; r++)); do round "$signal" 4 alone; done
done
report=$(for k in "${!tally[@]}"; do echo "$k: ${tally[$k]}"; done | sort | paste -sd ';')
echo "ok ($rounds rounds each, within a write of $span us; names found: $report)"
