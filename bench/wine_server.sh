# Sourced by the benchmark scripts. start_wine_server PREFIX makes the Wine
# prefix when it is not there yet and keeps one server up until the script
# exits (one already running will do), its services started with stdio on
# /dev/null rather than on the timings' files; wine is then Wine's loader.
start_wine_server() {
  export WINEPREFIX=$1 WINEDEBUG=-all
  wine=/usr/lib/wine/wine64
  wineserver=/usr/lib/wine/wineserver64
  [ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot -i </dev/null >/dev/null 2>&1
  fi
  "$wineserver" -p </dev/null >/dev/null 2>&1 || true
  trap '"$wineserver" -k </dev/null >/dev/null 2>&1 || true' EXIT
}
