#!/usr/bin/env bash
# Builds both targets and runs every test: native, native with ASan+UBSan,
# Windows under Wine, and a bounded run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

for preset in linux linux-asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs"
done

cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"
tests/wine/session.sh start build/windows
trap 'tests/wine/session.sh stop build/windows' EXIT
ctest --preset windows -j"$jobs"
tests/wine/session.sh stop build/windows
trap - EXIT

scripts/run-fuzzers.sh "${FUZZ_SECONDS:-60}"
