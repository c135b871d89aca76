#!/usr/bin/env bash
# Usage: fuzz-campaign.sh MINUTES
# Builds the libFuzzer targets and runs all of them at once for MINUTES, on
# at most half the cores (FUZZ_CPUS sets how many), starting from the kept
# inputs in fuzz/corpus/NAME. FUZZ_WORKERS processes run each target, sharing
# its work corpus: a number for every target (default 1), or NAME=N words
# such as "decoder=1 encoder=2 status_reply=4 supply_data=3", a target not
# named getting 1. A process that finds a fault is started
# again for the time left. Then the inputs that reach new coverage are merged into
# fuzz/corpus/NAME, and one line per target tells executions, exec/s,
# coverage, new inputs and faults found (kept in build/fuzz/campaign/NAME/).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: $0 MINUTES" >&2; exit 2; }
seconds=$(($1 * 60))
cpus=${FUZZ_CPUS:-$(($(nproc) / 2))}
[ "$cpus" -ge 1 ] || cpus=1
workers=${FUZZ_WORKERS:-1}
targets=$(for source in fuzz/*_fuzzer.cpp; do basename "$source" _fuzzer.cpp; done | xargs)
if ! [[ $workers =~ ^[1-9][0-9]*$ ]]; then
  for word in $workers; do
    [[ $word =~ ^([a-z_]+)=[1-9][0-9]*$ ]] && [[ " $targets " == *" ${BASH_REMATCH[1]} "* ]] ||
      { echo "$0: FUZZ_WORKERS: '$word' is neither a count of at least 1 nor NAME=N with NAME one of: $targets" >&2; exit 2; }
  done
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$cpus" >/dev/null
. fuzz/fuzzer_options.sh

# How many processes run target $1.
workers_for() {
  local word
  if [[ $workers =~ ^[0-9]+$ ]]; then
    echo "$workers"
    return
  fi
  for word in $workers; do
    [ "${word%%=*}" = "$1" ] && { echo "${word#*=}"; return; }
  done
  echo 1
}

# Value of a libFuzzer final statistic in log file $1 (- for stdin), summed
# over its runs.
stat_sum() {
  awk -v key="stat::$2:" '$1 == key { sum += $2 } END { print sum + 0 }' "$1"
}

# Runs one worker of target $1, logging to $2, until the campaign's end,
# again after each fault.
work() {
  local name=$1 log=$2 dir=build/fuzz/campaign/$1 options left
  local end=$((SECONDS + seconds))
  read -ra options <<<"$(fuzzer_options "$name" "$dir/faults/")"
  while left=$((end - SECONDS)) && [ "$left" -gt 0 ]; do
    taskset -c "0-$((cpus - 1))" "build/fuzz/fuzz/${name}_fuzzer" "${options[@]}" -max_total_time="$left" \
      -print_final_stats=1 "$dir/work" "fuzz/corpus/$name" >>"$log" 2>&1 || true
  done
}

# Runs the workers of target $1.
campaign() {
  local dir=build/fuzz/campaign/$1 worker
  rm -rf "$dir"
  mkdir -p "$dir/work" "$dir/faults"
  for worker in $(seq "$(workers_for "$1")"); do
    work "$1" "$dir/fuzz-$worker.log" &
  done
  wait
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
  executions=$(cat "$dir"/fuzz-*.log | stat_sum - number_of_executed_units)
  coverage=$(cat "$dir"/fuzz-*.log | grep -o 'cov: [0-9]* ft: [0-9]*' | sort -k2,2n | tail -n 1)
  faults=$(find "$dir/faults" -type f | wc -l)
  echo "fuzz $name: $executions executions, $((executions / seconds)) exec/s, ${coverage:-cov: ?}," \
    "$((kept_after - kept_before)) new inputs, $faults crashes"
done
