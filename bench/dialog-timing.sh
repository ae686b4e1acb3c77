#!/usr/bin/env bash
# The real Linux dialog on a file of 1,000,000 entities, from its start to its end with Enter
# pressed as soon as it shows, against the library's path in the benchmark on the same file; the
# best of five runs of each, beside the bound.
# Usage: dialog-timing.sh PIMORO PIMORO_BENCH
set -euo pipefail
program=$(realpath "$1") bench=$(realpath "$2")
readonly runs=5 bound=1.3 dialog_title='ピモロ'

work=$(mktemp -d)
xvfb_pid='' app_pid=''
cleanup() {
  if [[ -n $app_pid ]]; then kill "$app_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb_pid=$!
for ((i = 0; i < 200; i++)); do
  [[ -s $work/display ]] && break
  sleep 0.05
done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY

"$bench" --generate "$work/input.txt" 1000000 >/dev/null
mkdir "$work/app"
cp "$program" "$work/app/pimoro"

now() { date +%s.%N; }
mapped() {
  local id
  for id in $(xwininfo -root -tree | awk -v t="\"$dialog_title\":" '$2 == t { print $1 }'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && { echo "$id"; return 0; }
  done
  return 1
}

best_dialog=1e9
for ((run = 0; run < runs; run++)); do
  cp "$work/input.txt" "$work/app/JWC_TEMP.TXT"
  start=$(now)
  (cd / && exec "$work/app/pimoro") >"$work/app.log" 2>&1 &
  app_pid=$!
  window=''
  for ((i = 0; i < 12000; i++)); do # 60 s at most
    kill -0 "$app_pid" 2>/dev/null || break
    if [[ -z $window ]] && window=$(mapped); then
      xdotool windowfocus "$window" 2>/dev/null || true
    fi
    [[ -z $window ]] || xdotool key --clearmodifiers Return 2>/dev/null || true
    sleep 0.005
  done
  wait "$app_pid" || { echo "the dialog ended with an error" >&2; cat "$work/app.log" >&2; exit 1; }
  app_pid=''
  # OK writes the file anew, "hd" first; anything else would time another way out of the dialog
  [[ $(head -c 2 "$work/app/JWC_TEMP.TXT") == hd ]] ||
    { echo "the dialog did not write the file" >&2; exit 1; }
  best_dialog=$(awk -v a="$best_dialog" -v b="$(awk -v s="$start" -v e="$(now)" 'BEGIN { print e - s }')" \
    'BEGIN { print (b < a ? b : a) }')
done

best_library=1e9
for ((run = 0; run < runs; run++)); do
  start=$(now)
  "$bench" --measure "$work/input.txt" "$work/output.txt" >/dev/null
  best_library=$(awk -v a="$best_library" -v b="$(awk -v s="$start" -v e="$(now)" 'BEGIN { print e - s }')" \
    'BEGIN { print (b < a ? b : a) }')
done

awk -v d="$best_dialog" -v l="$best_library" -v bound="$bound" 'BEGIN {
  printf "\n1e6 entities, the Linux dialog with Enter at once: %.3f s, the library path: %.3f s\n", d, l
  printf "  %-58s %7.3f  (<= %5.2f: %s)\n", "dialog / library path", d / l, bound,
    d / l <= bound ? "within" : "OVER BUDGET"
}'
