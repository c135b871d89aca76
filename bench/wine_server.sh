# Sourced by the benchmark scripts. start_wine_server PREFIX makes the Wine
# prefix when it is not there yet and keeps one server up until the script
# exits (one already running will do), its services started with stdio on
# /dev/null rather than on the timings' files; wine is then Wine's loader.
start_wine_server() {
  . "$(dirname "${BASH_SOURCE[0]}")/../tests/wine/wine_env.sh" "$1"
  wine_boot
  "$wineserver" -p </dev/null >/dev/null 2>&1 || true
  trap '"$wineserver" -k </dev/null >/dev/null 2>&1 || true' EXIT
}
