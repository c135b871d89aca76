# Sourced by every script that runs a Windows program:
#   . tests/wine/wine_env.sh PREFIX
# exports WINEPREFIX=PREFIX (made absolute) and WINEDEBUG=-all, and sets
# wine (Wine's 64-bit loader) and wineserver (the server of that build).
# wine_boot then makes the prefix when it is not there yet, with stdio on
# /dev/null, so that Wine's services never hold a caller's pipes.
mkdir -p "$1"
WINEPREFIX=$(cd "$1" && pwd)
export WINEPREFIX WINEDEBUG=-all
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

wine_boot() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot -i </dev/null >/dev/null 2>&1
  fi
}
