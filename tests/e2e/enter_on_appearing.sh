#!/usr/bin/env bash
# Enter the moment the dialog appears, on a generated file of 2,000,000 entities: OK is pressed
# and the result written, the same as the command line writes.
# Usage: enter_on_appearing.sh PROGRAM BENCH
set -euo pipefail

program=$(realpath "$1") bench=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
"$bench" --generate "$files/input.TXT" 2000000 >/dev/null
cp "$files/input.TXT" "$files/enter_on_appearing.TXT"
"$program" --shape 3 --scale 1 --file "$files/enter_on_appearing.TXT"
"$here/dialog.sh" "$program" enter_on_appearing "$files/input.TXT" "$files"
