# shellcheck shell=bash disable=SC2154 # work: set by the script that sources this
# A Wine prefix for the Windows program under test, for tests/wine/run and tests/wine/timing: the
# caller sets WINEPREFIX and sources it after tests/driver/session.sh, whose helpers it uses.
wine=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
wineserver=${WINESERVER:-$(command -v wineserver || echo "$(dirname "$wine")/wineserver")}
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' WINEARCH=win64

stop_launcher() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
}

# A fresh prefix: Wine paints the frames itself (no window manager here), and the dialog's font
# and the title bars' font are mapped to the installed Japanese gothic font.
start_wine() {
  # a server left by an aborted run would outlive its deleted prefix
  [[ ! -d $WINEPREFIX ]] || "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  # a persistent server keeps Wine's desktop process, which centres the pointer when it starts
  "$wineserver" -p
  "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || die "wineboot failed: $(cat "$work/wineboot.log")"
  iconv -f UTF-8 -t UTF-16 >"$work/setup.reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"ＭＳ ゴシック"="IPAGothic"
"Tahoma"="IPAGothic"
EOF
  "$wine" regedit /S "$(winepath_of "$work/setup.reg")"
}

winepath_of() { echo "Z:${1//\//\\}"; }
