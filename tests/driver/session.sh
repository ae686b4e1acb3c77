# shellcheck shell=bash disable=SC2154 # input and the like: set by the script that sources this
# User sessions with the dialog on a private Xvfb, driven with xdotool: the display, the start of
# a program through its launcher, the window search, the key scripts of the cases and the
# comparison of the exchange file. The Linux and the Wine end-to-end tests source this file.
#
# The caller sets `input`, the exchange file each session starts from, and may redefine
# stop_launcher, which runs at exit before the display goes (Wine stops its server there). With
# frameless=yes the dialog's window must be its client area alone (FLTK without a window manager).

# Where the pointer stands when the program starts: the middle of the screen, or for the cases
# named *_corner its bottom right pixel, where the dialog must be moved to stay whole on screen.
readonly screen_w=1024 screen_h=768
pointer_x=400 pointer_y=300
# The display's dpi, which a caller that scales the display sets; the layout's 96-dpi lengths are
# shown scaled to it, rounded as Win32's MulDiv rounds.
dpi=96
scaled() { echo $((($1 * dpi + 48) / 96)); }
# The dialog's client size; a caller that scales the display sets its own.
client_width=312 client_height=150
frameless=no
readonly app_title='r318－ピモロ' dialog_title='ピモロ'
# shellcheck disable=SC2034 # read by the scripts that source this file
readonly form_rgb='166,202,240' status_rgb='138,185,236'

work=$(mktemp -d)
xvfb_pid='' app_pid=''
stop_launcher() { :; }
cleanup() {
  if [[ -n $app_pid ]]; then kill "$app_pid" 2>/dev/null || true; fi
  stop_launcher
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

die() { echo "FAIL: $*" >&2; exit 1; }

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
  wait_for test -s "$work/display" || die "Xvfb did not start: $(cat "$work/xvfb.log")"
  DISPLAY=":$(head -n 1 "$work/display")"
  export DISPLAY
  wait_for xdpyinfo || die "no connection to Xvfb on $DISPLAY"
}

# ids of the mapped windows with this exact title
windows_titled() {
  local id
  for id in $(xwininfo -root -tree | awk -v t="\"$1\":" '$2 == t { print $1 }'); do
    if xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
      echo "$id"
    fi
  done
}
window_titled() {
  local ids
  ids=$(windows_titled "$1")
  [[ -n $ids ]] && head -n 1 <<<"$ids"
}

# left top width height of a window's outer rectangle
geometry_of() {
  local info
  info=$(xwininfo -id "$1")
  awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
       /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }' <<<"$info"
}

# (xdotool's own --sync waits for a motion event, which never comes when the pointer is there)
pointer_at() { [[ $(xdotool getmouselocation) == "x:$1 y:$2 "* ]]; }
move_pointer() {
  xdotool mousemove "$1" "$2"
  wait_for pointer_at "$1" "$2"
}
running() { kill -0 "$app_pid" 2>/dev/null; }
ended() { ! running; }
key() { xdotool key --clearmodifiers "$@"; }
type_text() { xdotool type --delay 20 "$1"; }

# painted X Y RGB: a fresh screenshot shows that colour there
painted() {
  import -window root "$work/screen.png" && [[ $(pixel "$1" "$2") == "$3" ]]
}
pixel() {
  convert "$work/screen.png" -crop "1x1+$1+$2" -depth 8 txt:- |
    sed -n 's/.*srgb(\([0-9,]*\)).*/\1/p'
}

# The dialog's outer rectangle and its client origin; a frame, where there is one, is as wide on
# the left, right and bottom.
outer_x=0 outer_y=0 outer_w=0 outer_h=0 client_x=0 client_y=0
# inside START LENGTH ROOM: START moved the least that keeps LENGTH pixels from START within ROOM
inside() {
  local at=$1
  ((at + $2 <= $3)) || at=$(($3 - $2))
  ((at >= 0)) || at=0
  echo "$at"
}

# start PROGRAM [LAUNCHER...]: runs the program from its folder's copy, waits for the dialog and
# checks that it stands centred on the pointer, its top edge 4 pixels (scaled) above it, and then
# moved the least that brings its whole frame on the screen (the work area: no panels here)
start() {
  local program=$1 window
  shift
  move_pointer "$pointer_x" "$pointer_y" || return 1
  (cd / && exec "$@" "$program") >"$work/app.log" 2>&1 &
  app_pid=$!
  wait_for window_titled "$dialog_title" || { echo "the dialog did not appear" >&2; return 1; }
  window=$(window_titled "$dialog_title")
  read -r outer_x outer_y outer_w outer_h < <(geometry_of "$window")
  local border=$(((outer_w - client_width) / 2))
  client_x=$((outer_x + border))
  client_y=$((outer_y + outer_h - border - client_height))
  local want_x want_y
  want_x=$(inside $((pointer_x - outer_w / 2)) "$outer_w" "$screen_w")
  want_y=$(inside $((pointer_y - $(scaled 4))) "$outer_h" "$screen_h")
  ((outer_x == want_x && outer_y == want_y)) || {
    echo "placed at $outer_x,$outer_y (${outer_w}x$outer_h) for the pointer at" \
      "$pointer_x,$pointer_y, not at $want_x,$want_y" >&2
    return 1
  }
  [[ $frameless == no ]] || ((outer_w == client_width && outer_h == client_height)) ||
    { echo "client size ${outer_w}x$outer_h" >&2; return 1; }
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# enter_on_appearing PROGRAM [LAUNCHER...]: Enter, given to whichever window has the focus, as
# soon as the dialog is seen on the screen; the case fails where it was sent 0.1 s or more after
# the dialog was first seen. The dialog must be ready then: Enter presses OK.
enter_on_appearing() {
  local program=$1 seen sent keys
  shift
  move_pointer "$pointer_x" "$pointer_y" || return 1
  # xdotool is running already, reading its keys from a pipe: none of its start delays the key
  mkfifo "$work/keys"
  xdotool - <"$work/keys" >/dev/null 2>&1 &
  exec {keys}>"$work/keys"
  (cd / && exec "$@" "$program") >"$work/app.log" 2>&1 &
  app_pid=$!
  local i
  for ((i = 0; i < 6000; i++)); do
    windows_titled "$dialog_title" | grep -q . && break
  done
  seen=$EPOCHREALTIME
  echo "key Return" >&"$keys"
  sent=$EPOCHREALTIME
  exec {keys}>&-
  local late
  late=$(awk -v a="$seen" -v b="$sent" 'BEGIN { printf "%d", (b - a) * 1000 }')
  ((late < 100)) || { echo "Enter went $late ms after the dialog appeared" >&2; return 1; }
  echo "Enter $late ms after the dialog appeared" >&2
}

# waits for the program to end with status 0
finish() {
  wait_for ended || { echo "the program did not end" >&2; return 1; }
  local status=0
  wait "$app_pid" || status=$?
  app_pid=''
  ((status == 0)) || { echo "the program ended with status $status" >&2; return 1; }
}

# start_without_display PROGRAM [LAUNCHER...]: where no display can be opened, the program ends
# at once with status 1 and says why in one line
start_without_display() {
  local program=$1 status=0 lines
  shift
  (cd / && exec timeout 60 env -u DISPLAY "$@" "$program") >"$work/app.log" 2>&1 </dev/null ||
    status=$?
  ((status == 1)) || { echo "ended with status $status, not 1" >&2; return 1; }
  lines=$(wc -l <"$work/app.log")
  ((lines == 1)) || { echo "$lines lines of output, not one" >&2; return 1; }
}

# run_session PROGRAM CASE [LAUNCHER...]: one case from the program's start to its end; the
# program's folder holds the exchange file
run_session() {
  local program=$1 case=$2
  shift 2
  pointer_x=400 pointer_y=300
  [[ $case != *_corner ]] || pointer_x=$((screen_w - 1)) pointer_y=$((screen_h - 1))
  if [[ $case == no_display ]]; then
    start_without_display "$program" "$@"
  elif [[ $case == enter_on_appearing ]]; then
    enter_on_appearing "$program" "$@" && finish
  else
    start "$program" "$@" && "case_$case" "$(dirname "$program")" && finish
  fi
}

# stop_program: ends a program that a failed case left running
stop_program() {
  [[ -z $app_pid ]] || { kill "$app_pid" 2>/dev/null || true; app_pid=''; }
}

# the last lines the program wrote, for a failure report
program_output() { tail -n "${1:-20}" "$work/app.log" 2>/dev/null || true; }

click_client() {
  move_pointer $((client_x + $1)) $((client_y + $2)) || return 1
  xdotool click "${@:3}" 1
}

# same_file EXPECTED ACTUAL: byte for byte, else the actual file shown as text
same_file() {
  cmp -s "$1" "$2" && return 0
  echo "the exchange file differs from $1:" >&2
  iconv -f SHIFT_JIS -t UTF-8 "$2" >&2 || true
  return 1
}

still_open_and_unchanged() {
  sleep 0.3
  running || { echo "the dialog closed" >&2; return 1; }
  cmp -s "$input" "$1/JWC_TEMP.TXT" || { echo "the file changed while open" >&2; return 1; }
}

# A window with the application's title wider than the 1-pixel taskbar window of the Windows
# program: the message box, or that taskbar window itself when minimised; its geometry is printed.
wide_app_window() {
  local id x y w h
  for id in $(windows_titled "$app_title"); do
    read -r x y w h < <(geometry_of "$id")
    ((w > 50)) && { echo "$id $x $y $w $h"; return 0; }
  done
  return 1
}
message_box() { wide_app_window; }
no_message_box() { ! message_box; }

# confirm_message WHAT: waits for the message box, closes it with Enter and waits for it to go
confirm_message() {
  wait_for message_box || { echo "no message box for $1" >&2; return 1; }
  local id
  read -r id _ < <(message_box)
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  key Return
  wait_for no_message_box || { echo "the message box for $1 did not close" >&2; return 1; }
}

# Each case is the user's input to an open dialog; $1 is the program's folder.
case_enter_defaults() { key Return; }
case_shape_and_scale() {
  # "×", the seventh item of the radio group's one row
  click_client $((8 + 6 * 43 + 12)) 29
  key Tab
  type_text '2.5'
  key Return
}
case_escape() { key Escape; }
case_invalid_then_escape() {
  key Tab
  type_text 'abc'
  key Return
  still_open_and_unchanged "$1" || return 1
  key Escape
}
case_alt_n() { key Tab alt+n; }
case_enter_on_cancel() { key Tab Tab Tab Return; }
case_arrows() { key Right Right Right Left Return; }
case_double_click_ok() { click_client $((184 + 60)) $((64 + 12)) --repeat 2 --delay 30; }
case_alt_y_scale() {
  key Tab
  type_text '0.5'
  key alt+y
}
# paste_scale TEXT: into the scale box through the clipboard; the text comes from xclip through
# the X server some time after the key press, later still on a loaded machine
paste_scale() {
  printf '%b' "$1" | xclip -selection clipboard >/dev/null 2>&1
  # xclip serves the text from a process of its own: on a busy machine it may not own the
  # clipboard yet when the keys arrive
  wait_for clipboard_holds "$1" || { echo "xclip did not take the clipboard" >&2; return 1; }
  key Tab ctrl+v
  sleep 1.5
}
clipboard_holds() { [[ $(xclip -selection clipboard -o 2>/dev/null) == "$(printf '%b' "$1")" ]]; }
# a pasted scale keeps its trailing blank, and OK refuses it
case_paste_trailing_blank() {
  paste_scale '2.5 '
  key Return
  still_open_and_unchanged "$1" || return 1
  key Escape
}
# a paste of several lines gives the box its first line, as a Windows edit box takes it
case_paste_two_lines() {
  paste_scale '2\n5'
  key Return
}
# OK after a read that stopped early: a message, then the dialog closes and leaves "hq"
case_unfinished_read() {
  key Return
  confirm_message "a selection that was not read completely"
}
# the dialog under the pointer at the screen's bottom right corner, moved to be whole on screen
case_bottom_right_corner() { key Return; }

# status_text_pixels: how many pixels of the status line's middle row are not its colour, on a
# fresh screenshot: 0 when the line is empty
status_text_pixels() {
  import -window root "$work/screen.png" || return 1
  convert "$work/screen.png" -crop "${client_width}x1+$client_x+$((client_y + $(scaled 140)))" \
    -depth 8 txt:- | grep -v '^#' | grep -vc "srgb($status_rgb)" || true
}
status_has_text() { (($(status_text_pixels) > 0)); }
status_is_empty() { (($(status_text_pixels) == 0)); }

# at the screen's corner, a refused scale: the status line says why and the box has its text
# selected, so that typing replaces it; the line is cleared by that change, and OK then converts
case_refused_scale_at_corner() {
  key Tab
  type_text '2,5'
  key Return
  wait_for status_has_text || { echo "the status line says nothing after a refused scale" >&2; return 1; }
  [[ -z ${PIMORO_TEST_SCREENSHOT:-} ]] ||
    cp "$work/screen.png" "${PIMORO_TEST_SCREENSHOT%.png}-$(basename "$1").png"
  still_open_and_unchanged "$1" || return 1
  type_text '3'
  wait_for status_is_empty || { echo "the status line kept its text after a change" >&2; return 1; }
  key Return
}

# a paste of 10 MB is refused whole with the scale hint; the box keeps its "1", OK converts with it
case_paste_10_mb() {
  head -c 10000000 /dev/zero | tr '\0' 7 | xclip -selection clipboard >/dev/null 2>&1
  key Tab ctrl+v
  sleep 4
  running || { echo "the dialog ended after the paste" >&2; return 1; }
  wait_for status_has_text || { echo "no scale hint after the paste" >&2; return 1; }
  key Return
}

# a paste of 300 digits, more than the box takes, is refused with the scale hint instead of cut
# into another number; the box keeps its "1", and OK converts with it
case_paste_long() {
  paste_scale "$(printf '7%.0s' {1..300})"
  wait_for status_has_text || { echo "no scale hint after the paste" >&2; return 1; }
  [[ -z ${PIMORO_TEST_SCREENSHOT:-} ]] ||
    cp "$work/screen.png" "${PIMORO_TEST_SCREENSHOT%.png}-paste-long.png"
  key Return
}

# the exchange file could not be written (the user may not write to it or its folder): a message
# box says so, and the program ends with the file as the CAD program wrote it
case_write_failed_ok() {
  key Return
  confirm_message "a result that could not be written"
}
case_write_failed_cancel() {
  key Escape
  confirm_message "an hq that could not be written"
}

case_overflow_message() {
  key Tab
  type_text '1e999'
  key Return
  confirm_message "an overflowing scale" || return 1
  still_open_and_unchanged "$1" || return 1
  key Escape
}
