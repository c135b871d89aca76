#!/usr/bin/env bash
# Builds both targets and runs every test: native, native with ASan+UBSan,
# the thread tests with TSan, 64- and 32-bit Windows under Wine, and a
# bounded run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
mkdir -p build
results=build/test-results.log
: >"$results"

run_ctest() {
  ctest --preset "$1" -j"$jobs" | tee -a "$results"
}

for preset in linux linux-asan linux-tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  run_ctest "$preset"
done

# 64-bit Windows, then 32-bit Windows under Wine's 32-bit side.
for preset in windows windows32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  tests/wine/session.sh start "build/$preset"
  trap "tests/wine/session.sh stop build/$preset" EXIT
  run_ctest "$preset"
  # The same generated cases through both targets' modules.
  tests/differential/compare.sh build/linux "build/$preset" | tee -a "$results"
  tests/wine/session.sh stop "build/$preset"
  trap - EXIT
done

scripts/check-install.sh
scripts/check-reproducible.sh

scripts/run-fuzzers.sh "${FUZZ_SECONDS:-60}" | tee -a "$results"

# One closing line over every run above (each would have stopped the script on a failure).
passed=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2 \1/p' "$results" |
  awk '{p += $1 - $2} END {print p + 0}')
fuzzed=$(grep -c '^fuzz .*: ok' "$results" || true)
compared=$(grep -c '^differential .*: ok' "$results" || true)
echo "all: $((passed + fuzzed + compared)) passed, 0 failed"
