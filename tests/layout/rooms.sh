#!/usr/bin/env bash
# Usage: tests/layout/rooms.sh [SOURCE_DIR]
# Fails when a file of the library includes a room above its own or beside it, when a public header
# includes anything but public headers, or when code outside the library reaches into its rooms.
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

rank() { # the floor of a room of exchange/: higher rooms may include lower ones
  case $1 in
  capi) echo 4 ;; top) echo 3 ;; read | write) echo 2 ;; model | threads | io) echo 1 ;; *) echo 0 ;;
  esac
}
top_private=$(cd exchange && ls -- *.h)
public=$(cd exchange/include/jwwgaibu && ls -- *.h)
faults=0
fault() {
  echo "$1" >&2
  faults=$((faults + 1))
}

while IFS= read -r file; do
  rel=${file#exchange/}
  room=${rel%%/*}
  [[ $rel == */* ]] || room=top
  while IFS= read -r inc; do
    target=${inc%%/*}
    if [[ $room == include ]]; then
      grep -qxF "$inc" <<<"$public" || [[ $inc == JwwGaibuVersion.h || $inc == MyFunc.h ]] ||
        fault "$file: a public header includes $inc"
    elif [[ $inc == */* ]]; then
      [[ $target == "$room" || $(rank "$target") -lt $(rank "$room") ]] ||
        fault "$file ($room) includes $inc, which is not below it"
    elif grep -qxF "$inc" <<<"$top_private"; then
      [[ $(rank "$room") -ge 3 ]] || fault "$file ($room) includes $inc of the top room"
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find exchange \( -name '*.h' -o -name '*.cpp' \) | sort)

# The program, the forms and the number text see the library through its public headers only.
while IFS= read -r file; do
  while IFS= read -r inc; do
    [[ $inc == */* && $(rank "${inc%%/*}") -gt 0 ]] && fault "$file reaches into the library: $inc"
    grep -qxF "$inc" <<<"$top_private" && fault "$file includes the library's own $inc"
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find app forms conv examples \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sort)

[[ $faults -eq 0 ]] || exit 1
echo "rooms: every include goes down"
