#!/usr/bin/env bash
# One user session with the dialog on its own Xvfb: start, act, compare the exchange file.
# Usage: dialog.sh PROGRAM CASE INPUT_FILE EXPECTED_DIR
# PIMORO_RUNNER, when set, is the command the program runs under (valgrind, for the leak check).
set -euo pipefail

program=$1 case=$2 input=$3 expected_dir=$4
readonly pointer_x=400 pointer_y=300 client_width=312

work=$(mktemp -d)
xvfb_pid='' app_pid=''
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL ($case): $*" >&2; exit 1; }

# waits up to 30 s for a command to succeed
wait_for() {
  local i
  for ((i = 0; i < 600; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# Xvfb picks a free display itself and reports its number on the given descriptor.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$work/display")"
  wait_for xdpyinfo || fail "no connection to Xvfb on $DISPLAY"
}

# the id of our mapped window, found by its UTF-8 title
dialog_window() {
  xwininfo -root -tree | awk '/"ピモロ"/ { print $1; found = 1; exit } END { exit !found }'
}

mapped() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }

running() { kill -0 "$app_pid" 2>/dev/null; }

key() { xdotool key --clearmodifiers "$@"; }

start_xvfb
cp "$program" "$work/pimoro"
cp "$input" "$work/JWC_TEMP.TXT"
xdotool mousemove --sync "$pointer_x" "$pointer_y"
read -ra runner <<<"${PIMORO_RUNNER:-}"
(cd / && exec "${runner[@]}" "$work/pimoro") &
app_pid=$!

wait_for dialog_window || fail "the dialog did not appear"
window=$(dialog_window)
wait_for mapped "$window" || fail "the dialog was not mapped"

geometry=$(xwininfo -id "$window")
left=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$geometry")
top=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$geometry")
width=$(awk '/Width:/ { print $2 }' <<<"$geometry")
height=$(awk '/Height:/ { print $2 }' <<<"$geometry")
[[ $width == "$client_width" && $height == 150 ]] || fail "client size ${width}x$height"
[[ $left == $((pointer_x - client_width / 2)) && $top == $((pointer_y - 4)) ]] ||
  fail "placed at $left,$top for the pointer at $pointer_x,$pointer_y"

xdotool windowfocus --sync "$window" 2>/dev/null || true

case $case in
enter_defaults)
  key Return
  ;;
shape_and_scale)
  # the last item, "×", stands in the seventh column of the radio group
  xdotool mousemove --sync $((left + 8 + 6 * 42 + 6)) $((top + 29)) click 1
  key Tab
  xdotool type --delay 20 '2.5'
  key Return
  ;;
escape)
  key Escape
  ;;
invalid_then_escape)
  key Tab
  xdotool type --delay 20 'abc'
  key Return
  sleep 0.3
  running || fail "OK with an invalid scale closed the dialog"
  cmp -s "$input" "$work/JWC_TEMP.TXT" || fail "OK with an invalid scale changed the file"
  key Escape
  ;;
alt_n)
  key Tab
  key alt+n
  ;;
enter_on_cancel)
  key Tab Tab Tab Return
  ;;
arrows)
  key Right Right Right Left Return
  ;;
double_click_ok)
  xdotool mousemove --sync $((left + 184 + 60)) $((top + 64 + 12)) click --repeat 2 --delay 30 1
  ;;
*)
  fail "unknown case"
  ;;
esac

wait_for bash -c "! kill -0 $app_pid" || fail "the program did not end"
wait "$app_pid" || fail "the program failed"
app_pid=''
cmp "$expected_dir/$case.TXT" "$work/JWC_TEMP.TXT" || {
  iconv -f SHIFT_JIS -t UTF-8 "$work/JWC_TEMP.TXT" >&2 || true
  fail "the exchange file differs from expected/$case.TXT"
}
echo "ok ($case)"
