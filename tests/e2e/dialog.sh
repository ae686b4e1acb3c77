#!/usr/bin/env bash
# One user session with the Linux program on its own Xvfb: start, act, compare the exchange file.
# Usage: dialog.sh PROGRAM CASE INPUT_FILE EXPECTED_DIR
# PIMORO_RUNNER, when set, is the command the program runs under (valgrind, for the leak check).
# PIMORO_TEST_DPI, when set, is the display's dpi (the Xft.dpi resource) the program finds.
# PIMORO_TEST_SCREENSHOT=FILE.png keeps a screenshot of the cases that take one.
set -euo pipefail

program=$1 case=$2 input=$3 expected_dir=$4
. "$(dirname "$0")/../driver/session.sh"
read -ra launcher <<<"${PIMORO_RUNNER:-}"
frameless=yes

fail() {
  echo "FAIL ($case): $*" >&2
  program_output 40 >&2
  exit 1
}

start_xvfb
if [[ -n ${PIMORO_TEST_DPI:-} ]]; then
  dpi=$PIMORO_TEST_DPI
  client_width=$(scaled 312) client_height=$(scaled 150)
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi"$'\n'
fi
folder=$work/app
mkdir "$folder"
cp "$program" "$folder/pimoro"
cp "$input" "$folder/JWC_TEMP.TXT"
if [[ $case == write_failed_* ]]; then
  # run by a user who may write neither the exchange file nor its folder
  chmod 755 "$work"
  chmod 444 "$folder/JWC_TEMP.TXT"
  chmod 755 "$folder"
  if ((EUID == 0)); then
    launcher=(setpriv --reuid=65534 --regid=65534 --clear-groups "${launcher[@]}")
  fi
fi
run_session "$folder/pimoro" "$case" "${launcher[@]}" || fail "the session did not go as it should"
same_file "$expected_dir/$case.TXT" "$folder/JWC_TEMP.TXT" || fail "wrong exchange file"
echo "ok ($case${PIMORO_TEST_DPI:+ at $dpi dpi})"
