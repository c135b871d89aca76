#!/usr/bin/env bash
# Usage: session.sh start|stop BUILD_DIR
# start: create BUILD_DIR/wineprefix if needed and leave a keeper process of
# our own running in it, with stdio on /dev/null; stop: end that prefix's processes.
set -euo pipefail
action=$1
build=$(cd "$2" && pwd)
. "$(dirname "$0")/wine_env.sh" "$build/wineprefix"

case $action in
  start)
    wine_boot
    ready=$build/wine_keeper.ready
    rm -f "$ready"
    setsid "$wine" "$build/tests/wine_keeper.exe" "Z:${ready//\//\\}" </dev/null >/dev/null 2>&1 &
    # Wait until the keeper has COM and msxml3 up, at most 60 s.
    for _ in $(seq 1 120); do
      [ -f "$ready" ] && break
      sleep 0.5
    done
    ;;
  stop)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop BUILD_DIR" >&2
    exit 2
    ;;
esac
