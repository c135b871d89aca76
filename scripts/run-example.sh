#!/usr/bin/env bash
# The main job: builds both targets and runs the host example on the bundled
# files (examples/): on Linux through libkestrune64.so's class factory, and
# on Windows under Wine, by ProgID after regsvr32 in the build's own prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake --preset linux >/dev/null
cmake --build --preset linux -j"$jobs" --target host_example kestrune64 >/dev/null
echo "== Linux"
(cd build/linux/examples && ./host_example .)

cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs" --target host_example kestrune64 wine_keeper >/dev/null
tests/wine/session.sh start build/windows
trap 'tests/wine/session.sh stop build/windows' EXIT
. tests/wine/wine_env.sh build/windows/wineprefix
dll="Z:$(pwd -P | tr / '\\')\\build\\windows\\component\\Kestrune64.dll"
"$wine" regsvr32 /s "$dll" </dev/null
echo "== Windows (Wine)"
(cd build/windows/examples && "$wine" host_example.exe . </dev/null)
