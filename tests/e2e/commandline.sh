#!/usr/bin/env bash
# The program run from the command line, with no display: each case's exit status, its messages
# and the exchange file it leaves, compared byte for byte with what the dialog writes for the
# same shape and scale (the expected files of the dialog's end-to-end cases).
# Usage: commandline.sh PROGRAM [REFERENCE_PROGRAM]
# A PROGRAM ending in .exe runs under Wine. With a REFERENCE_PROGRAM (the Linux program), every
# shape's file is compared with the one the reference writes for the same arguments.
set -euo pipefail

program=$(realpath "$1")
reference=${2:+$(realpath "$2")}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
input=$root/app/sample/JWC_TEMP.TXT
expected_dir=$here/expected

work=$(mktemp -d)
wineserver_started=''
cleanup() {
  if [[ -n $wineserver_started ]]; then "$wineserver" -k 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY

if [[ $program == *.exe ]]; then
  wine=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
  wineserver=${WINESERVER:-$(command -v wineserver || echo "$(dirname "$wine")/wineserver")}
  export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' WINEARCH=win64
  mkdir -p "$WINEPREFIX"
  "$wineserver" -p
  wineserver_started=1
  "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }
  name=pimoro.exe
  launch() { "$wine" "$@"; }
  # Wine hands the program its paths as Windows paths on drive Z:
  path_arg() { echo "Z:${1//\//\\}"; }
else
  name=pimoro
  launch() { "$@"; }
  path_arg() { echo "$1"; }
fi

failures=0
fail() {
  echo "FAIL ($1): $2" >&2
  failures=$((failures + 1))
}

# run FOLDER ARGS...: the program copied into FOLDER runs there with ARGS; leaves status, out, err
run_in() {
  local folder=$1
  shift
  mkdir -p "$folder"
  cp "$program" "$folder/$name"
  status=0
  (cd / && launch "$folder/$name" "$@") >"$work/out" 2>"$work/err" || status=$?
}

# converts CASE EXPECTED ARGS...: exit 0, nothing printed, the file equals EXPECTED
converts() {
  local case=$1 expected=$2 folder="$work/ピモロ 点マーカ/$1"
  shift 2
  mkdir -p "$folder"
  cp "$input" "$folder/JWC_TEMP.TXT"
  run_in "$work/bin" "$@" --file "$(path_arg "$folder/JWC_TEMP.TXT")"
  ((status == 0)) || { fail "$case" "exit status $status: $(cat "$work/err")"; return; }
  [[ ! -s $work/err && ! -s $work/out ]] || { fail "$case" "printed: $(cat "$work/out" "$work/err")"; return; }
  cmp -s "$expected" "$folder/JWC_TEMP.TXT" ||
    { fail "$case" "the file differs from ${expected#"$root/"}"; return; }
  echo "ok ($case)"
}

# The dialog's own cases: Enter on the defaults, "×" with 2.5, "□" (three to the right, one back).
converts "number 3, scale 1" "$expected_dir/enter_defaults.TXT" --shape 3 --scale 1
converts "・, scale 1" "$expected_dir/enter_defaults.TXT" --shape ・ --scale 1
converts "number 7, scale 2.5" "$expected_dir/shape_and_scale.TXT" --shape 7 --scale 2.5
converts "×, scale=2.5" "$expected_dir/shape_and_scale.TXT" --shape=× --scale=2.5
converts "number 5, scale 1" "$expected_dir/arrows.TXT" --scale 1 --shape 5
converts "□, scale 1" "$expected_dir/arrows.TXT" --shape □ --scale 1

# Every shape by number and by its character gives the same file, and the reference's file.
captions=(＊ ○ ・ ＋ □ △ ×)
for number in 1 2 3 4 5 6 7; do
  caption=${captions[number - 1]}
  folder="$work/shapes/$number"
  mkdir -p "$folder"
  cp "$input" "$folder/by-number.TXT"
  cp "$input" "$folder/by-caption.TXT"
  run_in "$work/bin" --shape "$number" --scale 0.25 --file "$(path_arg "$folder/by-number.TXT")"
  ((status == 0)) || fail "shape $number" "exit status $status"
  run_in "$work/bin" --shape "$caption" --scale 0.25 --file "$(path_arg "$folder/by-caption.TXT")"
  ((status == 0)) || fail "shape $caption" "exit status $status"
  cmp -s "$folder/by-number.TXT" "$folder/by-caption.TXT" ||
    fail "shape $number" "$caption writes another file than $number"
  grep -qa "^pt 10 20 0.25 0 -$number"$'\r$' "$folder/by-number.TXT" ||
    fail "shape $number" "no marker of kind -$number at 10,20 with scale 0.25"
  if [[ -n $reference ]]; then
    cp "$input" "$folder/reference.TXT"
    (cd / && "$reference" --shape "$number" --scale 0.25 --file "$folder/reference.TXT") ||
      fail "shape $number" "the reference program failed"
    cmp -s "$folder/reference.TXT" "$folder/by-number.TXT" ||
      fail "shape $number" "differs from the reference program's file"
  fi
done
echo "ok (every shape by number and by character)"

# Without --file the program converts the exchange file beside itself.
mkdir -p "$work/beside"
cp "$input" "$work/beside/JWC_TEMP.TXT"
run_in "$work/beside" --shape 7 --scale 2.5
if ((status == 0)) && cmp -s "$expected_dir/shape_and_scale.TXT" "$work/beside/JWC_TEMP.TXT"; then
  echo "ok (the file beside the program)"
else
  fail "beside" "status $status, or the file beside the program differs"
fi

# refuses CASE STATUS MESSAGE ARGS...: the exit status, exactly one line on standard error, nothing
# on standard output, and the exchange file as it was
refuses() {
  local case=$1 want_status=$2 message=$3 folder="$work/refused"
  shift 3
  mkdir -p "$folder"
  cp "$input" "$folder/JWC_TEMP.TXT"
  run_in "$folder" "$@"
  local err
  err=$(cat "$work/err")
  ((status == want_status)) || { fail "$case" "exit status $status, not $want_status"; return; }
  [[ $err == "$message" ]] || { fail "$case" "said \"$err\", not \"$message\""; return; }
  [[ ! -s $work/out ]] || { fail "$case" "printed on standard output"; return; }
  cmp -s "$input" "$folder/JWC_TEMP.TXT" || { fail "$case" "changed the file"; return; }
  echo "ok ($case)"
}

refuses "unknown shape" 2 'pimoro: unknown shape "8": give 1 to 7 or one of ＊ ○ ・ ＋ □ △ ×' \
  --shape 8 --scale 1
refused_scale='is not a number the markers can carry: give one above 0.00000001'
refuses "scale zero" 2 "pimoro: the scale \"0\" $refused_scale" --shape 1 --scale 0
refuses "scale not a number" 2 "pimoro: the scale \"abc\" $refused_scale" --shape 1 --scale abc
refuses "scale too small to write" 2 "pimoro: the scale \"1e-9\" $refused_scale" --shape 1 --scale 1e-9
refuses "overflowing scale" 2 'pimoro: the scale "1e400" is beyond the range of a double' \
  --shape 1 --scale 1e400
refuses "no scale" 2 'pimoro: --scale is missing; see pimoro --help' --shape 1
refuses "unknown argument" 2 'pimoro: unknown argument "-s"; see pimoro --help' -s 1

# A missing file: status 1, the path in the message, and no file made.
missing="$work/ピモロ 点マーカ/missing/JWC_TEMP.TXT"
run_in "$work/bin" --shape 1 --scale 1 --file "$(path_arg "$missing")"
if ((status == 1)) && [[ $(cat "$work/err") == "pimoro: there is no exchange file \"$(path_arg "$missing")\"" ]] &&
  [[ ! -e $missing ]]; then
  echo "ok (missing file)"
else
  fail "missing file" "status $status: $(cat "$work/err")"
fi

# A selection not read to its end (a number beyond a double): status 1 and "hq", as the dialog
# leaves it.
mkdir -p "$work/incomplete"
printf 'pt 1 2\r\n0 0 10 10\r\npt 1e400 5\r\npt 3 4\r\n' >"$work/incomplete/JWC_TEMP.TXT"
run_in "$work/bin" --shape 1 --scale 1 --file "$(path_arg "$work/incomplete/JWC_TEMP.TXT")"
if ((status == 1)) && [[ $(cat "$work/incomplete/JWC_TEMP.TXT") == hq$'\r' ]] &&
  grep -q "to its end" "$work/err"; then
  echo "ok (selection not read to its end)"
else
  fail "selection not read to its end" "status $status: $(cat "$work/err")"
fi

# A file that cannot be written (every write past 0 bytes fails, even for root): status 1. Wine's
# server shares the limit, so this runs natively only.
if [[ $name == pimoro ]]; then
  mkdir -p "$work/full"
  cp "$input" "$work/full/JWC_TEMP.TXT"
  status=0
  # (the message goes through a pipe, which the limit does not reach)
  err=$( (trap '' XFSZ && ulimit -f 0 &&
    exec "$program" --shape 1 --scale 1 --file "$work/full/JWC_TEMP.TXT") 2>&1) || status=$?
  if ((status == 1)) && [[ $err == "pimoro: cannot write the exchange file \"$work/full/JWC_TEMP.TXT\"" ]]; then
    echo "ok (file cannot be written)"
  else
    fail "file cannot be written" "status $status: $err"
  fi
fi

run_in "$work/bin" --help
if ((status == 0)) && grep -q '^Usage: pimoro --shape K --scale S \[--file PATH\]$' "$work/out"; then
  echo "ok (--help)"
else
  fail "--help" "status $status: $(head -n 2 "$work/out")"
fi
run_in "$work/bin" --version
if ((status == 0)) && grep -Eq '^pimoro [0-9]+\.[0-9]+\.[0-9]+$' "$work/out"; then
  echo "ok (--version)"
else
  fail "--version" "status $status: $(cat "$work/out")"
fi

# Started from a command prompt, the program writes into the prompt's console; "start /wait"
# hands its exit status to the prompt. tmux gives the prompt a terminal, as a user has one.
if [[ $name == pimoro.exe ]] && command -v tmux >/dev/null; then
  mkdir -p "$work/console"
  cp "$program" "$work/console/pimoro.exe"
  tmux_socket=pimoro-cli-$$
  tmux -L "$tmux_socket" new-session -d -x 150 -y 20 -c "$work/console" \
    "env -u DISPLAY WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all '$wine' cmd /c \
     'start /wait pimoro.exe --shape 9 --scale 1 & echo status %ERRORLEVEL%'; sleep 60"
  screen=''
  for ((i = 0; i < 300; i++)); do
    screen=$(tmux -L "$tmux_socket" capture-pane -p)
    [[ $screen == *"status "* ]] && break
    sleep 0.1
  done
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  if [[ $screen == *'pimoro: unknown shape "9"'*'status 2'* ]]; then
    echo "ok (messages in the command prompt)"
  else
    fail "command prompt" "the console showed: $screen"
  fi
fi

((failures == 0)) || { echo "$failures command-line case(s) failed" >&2; exit 1; }
echo "all command-line cases passed"
