#!/usr/bin/env bash
# Usage: run-fuzzers.sh [SECONDS]
# Builds the libFuzzer targets and runs each for SECONDS (all at once), first
# over the kept regression inputs in fuzz/corpus/NAME, with the dictionary
# that suits its input.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
. fuzz/fuzzer_options.sh
pids=()
names=()
for fuzzer in build/fuzz/fuzz/*_fuzzer; do
  name=$(basename "$fuzzer" _fuzzer)
  work=build/fuzz/corpus/$name
  mkdir -p "$work"
  read -ra options <<<"$(fuzzer_options "$name" build/fuzz/"$name"-)"
  options+=(-max_total_time="$seconds" -print_final_stats=0)
  "$fuzzer" "${options[@]}" "$work" "fuzz/corpus/$name" >build/fuzz/"$name".log 2>&1 &
  pids+=($!)
  names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: ok (${seconds}s)"
  else
    echo "fuzz ${names[$i]}: FAILED, see build/fuzz/${names[$i]}.log"
    tail -n 30 "build/fuzz/${names[$i]}.log"
    failed=1
  fi
done
exit "$failed"
