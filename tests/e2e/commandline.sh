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
# The messages in English unless a case asks for Japanese.
export LC_ALL='' LC_MESSAGES='' LANG=C.UTF-8

if [[ $program == *.exe ]]; then
  wine=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
  wineserver=${WINESERVER:-$(command -v wineserver || echo "$(dirname "$wine")/wineserver")}
  export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' WINEARCH=win64
  mkdir -p "$WINEPREFIX"
  "$wineserver" -p
  wineserver_started=1
  "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }
  name=pimoro.exe
  # Redirected, the program writes in the ANSI code page, which Wine takes from LC_CTYPE: 932,
  # with the English texts where the language is English, so that every message can carry its
  # Japanese paths and shapes. The locales are built here; Wine needs them installed to see them.
  export LOCPATH=$work/locale
  mkdir -p "$LOCPATH"
  for locale in ja_JP en_US; do
    localedef -i "$locale" -f UTF-8 "$LOCPATH/$locale.UTF-8" 2>"$work/localedef.log" ||
      { cat "$work/localedef.log" >&2; exit 1; }
  done
  launch() {
    env LANG=en_US.UTF-8 LC_CTYPE=ja_JP.UTF-8 ${language:+LC_ALL=$language} "$wine" "$@"
  }
  decode() { if iconv -f CP932 -t UTF-8 "$1" >"$1.utf8" 2>/dev/null; then mv "$1.utf8" "$1"; fi; }
  # Wine hands the program its paths as Windows paths on drive Z:
  path_arg() { echo "Z:${1//\//\\}"; }
else
  name=pimoro
  launch() { env ${language:+LC_ALL=$language} "$@"; }
  decode() { :; }
  path_arg() { echo "$1"; }
fi

failures=0
fail() {
  echo "FAIL ($1): $2" >&2
  failures=$((failures + 1))
}

# checked CHECK CASE ARGS...: CHECK CASE ARGS..., which leaves what went wrong in problem; under
# Wine, once more when it failed. Wine now and then ends a program's start with status 1 (seen
# once in CI, on a case that passed every other run); a fault of the program fails both runs.
checked() {
  local case=$2
  problem=''
  if "$@"; then echo "ok ($case)"; return; fi
  if [[ $program == *.exe ]]; then
    local first=$problem
    if "$@"; then echo "ok ($case, on a second run; the first: $first)"; return; fi
  fi
  fail "$case" "$problem"
}

# run FOLDER ARGS...: the program copied into FOLDER runs there with ARGS; leaves status, out, err
run_in() {
  local folder=$1
  shift
  mkdir -p "$folder"
  cp "$program" "$folder/$name"
  status=0
  (cd / && launch "$folder/$name" "$@") >"$work/out" 2>"$work/err" || status=$?
  decode "$work/out"
  decode "$work/err"
}

# converts CASE EXPECTED ARGS...: exit 0, nothing printed, the file equals EXPECTED
converts() { checked converts_once "$@"; }
converts_once() {
  local expected=$2 folder="$work/ピモロ 点マーカ/$1"
  shift 2
  mkdir -p "$folder"
  cp "$input" "$folder/JWC_TEMP.TXT"
  run_in "$work/bin" "$@" --file "$(path_arg "$folder/JWC_TEMP.TXT")"
  ((status == 0)) || { problem="exit status $status: $(cat "$work/err")"; return 1; }
  [[ ! -s $work/err && ! -s $work/out ]] || { problem="printed: $(cat "$work/out" "$work/err")"; return 1; }
  cmp -s "$expected" "$folder/JWC_TEMP.TXT" ||
    { problem="the file differs from ${expected#"$root/"}"; return 1; }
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

# Silent on success; --verbose says in one line on standard output what was written.
if ((status == 0)) && [[ ! -s $work/out && ! -s $work/err ]]; then
  echo "ok (silent on success)"
else
  fail "silent on success" "printed: $(cat "$work/out" "$work/err")"
fi
cp "$input" "$work/beside/JWC_TEMP.TXT"
run_in "$work/beside" --shape 7 --scale 2.5 --verbose
if ((status == 0)) && (($(wc -l <"$work/out") == 1)) && [[ ! -s $work/err ]] &&
  grep -q '^pimoro: wrote ".*JWC_TEMP.TXT": "hd" and the selection, .* points turned into markers × of scale 2.5, .* markers given that shape and scale$' "$work/out" &&
  cmp -s "$expected_dir/shape_and_scale.TXT" "$work/beside/JWC_TEMP.TXT"; then
  echo "ok (--verbose: $(cat "$work/out"))"
else
  fail "--verbose" "status $status: $(cat "$work/out" "$work/err")"
fi

# refuses CASE STATUS MESSAGE ARGS...: the exit status, exactly one line on standard error, nothing
# on standard output, and the exchange file as it was
refuses() { checked refuses_once "$@"; }
refuses_once() {
  local want_status=$2 message=$3 folder="$work/refused"
  shift 3
  mkdir -p "$folder"
  cp "$input" "$folder/JWC_TEMP.TXT"
  run_in "$folder" "$@"
  local err
  err=$(cat "$work/err")
  ((status == want_status)) || { problem="exit status $status, not $want_status: $err"; return 1; }
  [[ $err == "$message" ]] || { problem="said \"$err\", not \"$message\""; return 1; }
  [[ ! -s $work/out ]] || { problem="printed on standard output"; return 1; }
  cmp -s "$input" "$folder/JWC_TEMP.TXT" || { problem="changed the file"; return 1; }
}

refuses "unknown shape" 2 'pimoro: unknown shape "8": give 1 to 7 or one of ＊ ○ ・ ＋ □ △ ×' \
  --shape 8 --scale 1
scale_rule='the scale must be a number of at least 0.00000001, written with the digits 0-9 and a full stop (.) as the decimal mark'
refuses "scale zero" 2 "pimoro: the scale \"0\" cannot be used: $scale_rule" --shape 1 --scale 0
refuses "scale not a number" 2 "pimoro: the scale \"abc\" cannot be used: $scale_rule" --shape 1 --scale abc
refuses "scale too small to write" 2 "pimoro: the scale \"1e-9\" cannot be used: $scale_rule" --shape 1 --scale 1e-9
refuses "overflowing scale" 2 "pimoro: the scale \"1e400\" is too large to calculate with: $scale_rule" \
  --shape 1 --scale 1e400
refuses "no scale" 2 'pimoro: --scale is missing; see pimoro --help' --shape 1
refuses "unknown argument" 2 'pimoro: unknown argument "-s"; see pimoro --help' -s 1
# Japanese where the user's language is: the locale on Linux, the UI language that Wine takes
# from it ($language is the locale of a launch).
language=ja_JP.UTF-8 refuses "scale refused, in Japanese" 2 \
  'pimoro: 倍率「2,5」は使えません。倍率は 0.00000001 以上の数を半角の数字と「.」で入れてください' \
  --shape 1 --scale 2,5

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

# left_as_said CASE ERR PATH: after a failed write, the message says what the file holds, and it
# does: the selection as it was, or no file
left_as_said() {
  if [[ -e $3 ]]; then
    [[ $2 == *"; the file still holds the selection as it was, so the drawing stays as it is; "* ]] ||
      { fail "$1" "the file is there, but the message said: $2"; return 1; }
    cmp -s "$input" "$3" || { fail "$1" "the file no longer holds the selection"; return 1; }
  else
    [[ $2 == *"; no file is left there, and the drawing is not changed; "* ]] ||
      { fail "$1" "no file is left, but the message said: $2"; return 1; }
  fi
}

if [[ $name == pimoro ]]; then
  # The command line starts without the dialog's libraries: they come with the dialog's shared
  # object inside the program, loaded only when the dialog opens.
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  if [[ -z $needed || $needed =~ fltk|X11|Xft|Xext|Xrender|Xinerama|Xfixes|Xcursor|fontconfig|freetype ]]; then
    fail "libraries of the command line" "the program needs $needed"
  else
    echo "ok (the command line needs only $needed)"
  fi

  # A file that cannot be written (every write past 0 bytes fails, even for root): status 1. Wine's
  # server shares the limit, so this runs natively only.
  mkdir -p "$work/full"
  cp "$input" "$work/full/JWC_TEMP.TXT"
  status=0
  # (the message goes through a pipe, which the limit does not reach)
  err=$( (trap '' XFSZ && ulimit -f 0 &&
    exec "$program" --shape 1 --scale 1 --file "$work/full/JWC_TEMP.TXT") 2>&1) || status=$?
  if ((status == 1)) && [[ $err == "pimoro: the result could not be written into \"$work/full/JWC_TEMP.TXT\": the disk is full"* ]] &&
    left_as_said "file cannot be written" "$err" "$work/full/JWC_TEMP.TXT"; then
    echo "ok (file cannot be written)"
  else
    fail "file cannot be written" "status $status: $err"
  fi

  # Permissions, as a user who lacks them: FILE_MODE FOLDER_MODE and whether the write may succeed
  # (a writable file in a folder that refuses a new one is rewritten in place).
  as_user=()
  if (($(id -u) == 0)); then
    if command -v setpriv >/dev/null; then
      as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    else
      echo "skipped (permissions): running as root without setpriv to drop privileges"
    fi
  fi
  if (($(id -u) != 0)) || ((${#as_user[@]} > 0)); then
    perms=$(mktemp -d)
    chmod 755 "$perms"
    while read -r file_mode folder_mode may_write; do
      case="file $file_mode in a folder $folder_mode"
      folder="$perms/$file_mode-$folder_mode"
      mkdir "$folder"
      cp "$program" "$input" "$folder/"
      ((${#as_user[@]} == 0)) || chown -R 65534:65534 "$folder"
      chmod "$file_mode" "$folder/JWC_TEMP.TXT"
      chmod "$folder_mode" "$folder"
      status=0
      err=$(cd / && "${as_user[@]}" "$folder/$name" --shape 7 --scale 2.5 2>&1) || status=$?
      if ((status == 0)) && [[ $may_write == yes ]] && cmp -s "$expected_dir/shape_and_scale.TXT" "$folder/JWC_TEMP.TXT"; then
        echo "ok ($case: rewritten)"
      elif ((status == 1)) && [[ $err == "pimoro: the result could not be written into \"$folder/JWC_TEMP.TXT\": the file is read-only; "* ]] &&
        left_as_said "$case" "$err" "$folder/JWC_TEMP.TXT"; then
        echo "ok ($case: $err)"
      else
        fail "$case" "status $status: $err"
      fi
      chmod 755 "$folder"
    done <<'CASES'
444 755 no
644 555 yes
444 555 no
CASES
    rm -rf "$perms"
  fi

  # A pipe at the path is neither read nor replaced, and the message says the selection could not
  # be read.
  mkfifo "$work/pipe"
  status=0
  err=$(timeout 10 "$program" --shape 1 --scale 1 --file "$work/pipe" 2>&1) || status=$?
  if ((status == 1)) && [[ -p $work/pipe ]] &&
    [[ $err == "pimoro: the selection in \"$work/pipe\" could not be read: it is a pipe or a device, not a file; nothing was written there, and the drawing is not changed; "* ]]; then
    echo "ok (a pipe at the path)"
  else
    fail "a pipe at the path" "status $status: $err"
  fi

  # Out of memory at every point of a run, under address-space limits from plenty down to too
  # little to read: the result, or "hq" with the message and status 1; never a crash. Some limit
  # must give out in the conversion, after a complete read.
  awk 'BEGIN { for (i = 0; i < 400000; i++) printf "pt %d %d\r\n", i, i % 977 }' >"$work/points.TXT"
  converted_out=0
  for ((limit = 200000; limit >= 30000; limit -= 5000)); do
    cp "$work/points.TXT" "$work/limited.TXT"
    status=0
    err=$( (ulimit -v "$limit" && PIMORO_THREADS=1 exec "$program" --shape 1 --scale 1 \
      --file "$work/limited.TXT") 2>&1) || status=$?
    head=$(head -c 4 "$work/limited.TXT")
    if ((status == 0)) && [[ $head == hd$'\r' ]]; then
      continue
    elif ((status == 1)) && [[ $head == hq$'\r' ]] && [[ $err == *"now holds \"hq\", so the drawing stays as it is; "* ]]; then
      [[ $err != *"not enough memory to convert"* ]] || converted_out=$((converted_out + 1))
    else
      fail "out of memory at $limit KiB" "status $status, file $(head -c 2 "$work/limited.TXT"): $err"
      break
    fi
  done
  if ((converted_out > 0)); then
    echo "ok (out of memory: $converted_out limits ran out in the conversion, every one with its message and hq)"
  else
    fail "out of memory" "no limit ran out after a complete read"
  fi
fi

# Under Wine: a file another program holds open, shared with no one, and a file with the
# read-only attribute. The message names the cause in both languages, the program waits for no
# one, and the file keeps the selection.
if [[ $name == pimoro.exe ]]; then
  hold_file=$work/HoldFile.exe
  x86_64-w64-mingw32-g++-posix -std=c++20 -municode -static -O2 -o "$hold_file" \
    "$root/tests/wine/HoldFile.cpp" || fail "held file" "cannot build the holding program"
  # says_for CASE FILE ENGLISH JAPANESE: status 1, the words in the message of each language, the
  # file as it was; within 20 s, where the holding program lets go only after 30 s: the program
  # waits for no one
  says_for() {
    local case=$1 file=$2 english=$3 japanese=$4 start elapsed language
    for language in '' ja_JP.UTF-8; do
      start=$(date +%s%N)
      language=$language run_in "$work/bin" --shape 1 --scale 1 --file "$(path_arg "$file")"
      elapsed=$((($(date +%s%N) - start) / 1000000))
      local want=$english
      [[ -z $language ]] || want=$japanese
      if ((status == 1 && elapsed < 20000)) && grep -qF "$want" "$work/err" && cmp -s "$input" "$file"; then
        echo "ok ($case${language:+, in Japanese}: ${elapsed} ms: $(cat "$work/err"))"
      else
        fail "$case${language:+, in Japanese}" "status $status after $elapsed ms: $(cat "$work/err")"
      fi
    done
  }
  mkdir -p "$work/held"
  cp "$input" "$work/held/JWC_TEMP.TXT"
  launch "$hold_file" "$(path_arg "$work/held/JWC_TEMP.TXT")" "$(path_arg "$work/held/ready")" \
    "$(path_arg "$work/held/release")" &
  holder=$!
  for ((i = 0; i < 500; i++)); do
    [[ ! -e $work/held/ready ]] || break
    sleep 0.02
  done
  says_for "held by another program" "$work/held/JWC_TEMP.TXT" \
    "another program has the file open" "ほかのプログラムがファイルを開いているため"
  touch "$work/held/release"
  wait "$holder" || fail "held by another program" "the holding program failed"

  mkdir -p "$work/attribute"
  cp "$input" "$work/attribute/JWC_TEMP.TXT"
  launch cmd /c attrib +r "$(path_arg "$work/attribute/JWC_TEMP.TXT")" >/dev/null
  says_for "read-only attribute" "$work/attribute/JWC_TEMP.TXT" \
    "the file is read-only; the file still holds the selection as it was" "読み取り専用を外して"
fi

for help in --help -h /?; do
  run_in "$work/bin" "$help"
  if ((status == 0)) && grep -q '^Usage: pimoro --shape K --scale S \[--file PATH\] \[--verbose\]$' "$work/out"; then
    echo "ok ($help)"
  else
    fail "$help" "status $status: $(head -n 2 "$work/out")"
  fi
done
language=ja_JP.UTF-8 run_in "$work/bin" --help
if ((status == 0)) && grep -q '^使い方: pimoro --shape K --scale S \[--file PATH\] \[--verbose\]$' "$work/out"; then
  echo "ok (--help in Japanese)"
else
  fail "--help in Japanese" "status $status: $(head -n 2 "$work/out")"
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

# The 32-bit program on a selection it can read but not convert: 40,000,000 points fit its address
# space, their markers do not. It must end with its message and "hq", not be ended by the runtime.
if [[ $program == *.exe ]] && objdump -f "$program" 2>/dev/null | grep -q 'pei-i386'; then
  folder="$work/x86 memory"
  mkdir -p "$folder"
  { yes 'pt 1 2' || true; } | head -n 40000000 >"$folder/JWC_TEMP.TXT"
  run_in "$work/bin" --shape 1 --scale 1 --file "$(path_arg "$folder/JWC_TEMP.TXT")"
  if ((status == 1)) && [[ $(cat "$folder/JWC_TEMP.TXT") == $'hq\r' ]] &&
    grep -q 'not enough memory' "$work/err"; then
    echo "ok (32-bit: too many points for its address space, hq and its message)"
  else
    fail "32-bit out of memory" "status $status, file $(head -c 8 "$folder/JWC_TEMP.TXT" | od -An -c): $(cat "$work/err")"
  fi
  rm -f "$folder/JWC_TEMP.TXT"
fi

((failures == 0)) || { echo "$failures command-line case(s) failed" >&2; exit 1; }
echo "all command-line cases passed"
