#!/usr/bin/env bash
# Usage: bench/wine_ratio.sh [ROUNDS]
# Builds path_timing for Linux (preset bench) and for Windows (preset
# windows-bench), runs the two one after the other ROUNDS times (default 3),
# and prints each path's median time on both and the Wine/Linux ratio.
# Exits 1 when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
jobs=${JOBS:-8}

for preset in bench windows-bench; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs" --target path_timing >/dev/null
done

build=$PWD/build/windows-bench
. bench/wine_server.sh
start_wine_server "$build/wineprefix"
"$wine" "$build/bench/path_timing.exe" --filter - </dev/null >/dev/null 2>&1

timings=$build/timings
mkdir -p "$timings"
: >"$timings/linux.txt"
: >"$timings/windows.txt"
for round in $(seq "$rounds"); do
  echo "round $round of $rounds" >&2
  build/bench/bench/path_timing >>"$timings/linux.txt"
  "$wine" "$build/bench/path_timing.exe" </dev/null >>"$timings/windows.txt"
done
build/bench/bench/path_timing --compare "$timings/linux.txt" "$timings/windows.txt"
