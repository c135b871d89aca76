#!/usr/bin/env bash
# Usage: fuzz-campaign.sh MINUTES
# Builds the libFuzzer targets and runs all of them at once for MINUTES, on
# at most half the cores (FUZZ_CPUS sets how many), starting from the kept
# inputs in fuzz/corpus/NAME. A target that finds a fault is started again
# for the time left. Then the inputs that reach new coverage are merged into
# fuzz/corpus/NAME, and one line per target tells executions, exec/s,
# coverage, new inputs and faults found (kept in build/fuzz/campaign/NAME/).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: $0 MINUTES" >&2; exit 2; }
seconds=$(($1 * 60))
cpus=${FUZZ_CPUS:-$(($(nproc) / 2))}
[ "$cpus" -ge 1 ] || cpus=1
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$cpus" >/dev/null
. fuzz/fuzzer_options.sh

# Value of a libFuzzer final statistic in log file $1, summed over its runs.
stat_sum() {
  awk -v key="stat::$2:" '$1 == key { sum += $2 } END { print sum + 0 }' "$1"
}

# Runs target $1 until the campaign's end, again after each fault.
campaign() {
  local name=$1 fuzzer=build/fuzz/fuzz/$1_fuzzer dir=build/fuzz/campaign/$1 options left
  local end=$((SECONDS + seconds))
  rm -rf "$dir"
  mkdir -p "$dir/work" "$dir/faults"
  read -ra options <<<"$(fuzzer_options "$name" "$dir/faults/")"
  while left=$((end - SECONDS)) && [ "$left" -gt 0 ]; do
    taskset -c "0-$((cpus - 1))" "$fuzzer" "${options[@]}" -max_total_time="$left" -print_final_stats=1 \
      "$dir/work" "fuzz/corpus/$name" >>"$dir/fuzz.log" 2>&1 || true
  done
}

for fuzzer in build/fuzz/fuzz/*_fuzzer; do
  campaign "$(basename "$fuzzer" _fuzzer)" &
done
wait

for fuzzer in build/fuzz/fuzz/*_fuzzer; do
  name=$(basename "$fuzzer" _fuzzer)
  dir=build/fuzz/campaign/$name
  kept_before=$(find "fuzz/corpus/$name" -type f | wc -l)
  "$fuzzer" -merge=1 "fuzz/corpus/$name" "$dir/work" >"$dir/merge.log" 2>&1
  kept_after=$(find "fuzz/corpus/$name" -type f | wc -l)
  executions=$(stat_sum "$dir/fuzz.log" number_of_executed_units)
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$dir/fuzz.log" | tail -n 1)
  faults=$(find "$dir/faults" -type f | wc -l)
  echo "fuzz $name: $executions executions, $((executions / seconds)) exec/s, ${coverage:-cov: ?}," \
    "$((kept_after - kept_before)) new inputs, $faults crashes"
done
