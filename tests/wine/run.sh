#!/usr/bin/env bash
# Usage: run.sh PROGRAM [ARGS...], with WINEPREFIX set: runs a Windows program
# under Wine. Now and then (measured: about one start in a few thousand on a
# loaded machine) Wine's loader exits with code 1 within a few milliseconds,
# having printed nothing and loaded no DLL of the program's; such a start is
# tried again, twice at most. No program of ours ends that fast: a start alone
# takes 50 ms or more.
set -u
. "$(dirname "$0")/wine_env.sh" "$WINEPREFIX"
for attempt in 1 2 3; do
  start=$(date +%s%N)
  "$wine" "$@"
  status=$?
  elapsed_ms=$((($(date +%s%N) - start) / 1000000))
  if [ "$status" -ne 1 ] || [ "$elapsed_ms" -ge 30 ] || [ "$attempt" -eq 3 ]; then
    exit "$status"
  fi
done
