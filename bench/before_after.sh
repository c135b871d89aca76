#!/usr/bin/env bash
# Usage: bench/before_after.sh BEFORE_TREE [ROUNDS]
# Builds kestrune_bench and path_timing for Linux (preset bench) and
# path_timing for Windows (preset windows-bench) from BEFORE_TREE ("before",
# for example a worktree of an earlier commit) and from this tree ("after"),
# each in a folder of its own under build/before-after; then runs each
# program of the two trees one after the other ROUNDS times (default 3; the
# tree that goes first alternates), and prints markdown tables: each benchmark's median time before and after, the
# targets of kestrune_bench before and after, and path_timing's Wine against
# Linux targets before and after. The report is also kept in
# build/before-after/report.md, the raw outputs in build/before-after/timings.
#
# FILTER=TEXT runs only the paths whose names hold TEXT (a plain part of a
# name: kestrune_bench takes it as a regular expression, path_timing as
# text). JOBS sets the build's parallelism (default 6).
set -euo pipefail
after=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -f "$1/bench/path_timing.cpp" ]; then
  echo "usage: $0 BEFORE_TREE [ROUNDS]  (BEFORE_TREE: a source tree with bench/path_timing.cpp)" >&2
  exit 2
fi
before=$(cd "$1" && pwd)
rounds=${2:-3}
jobs=${JOBS:-6}
filter=${FILTER:-}
root=$after/build/before-after
timings=$root/timings
started=$(date +%s)

declare -A tree=([before]=$before [after]=$after)
mkdir -p "$root"
for side in before after; do
  for preset in bench windows-bench; do
    dir=$root/$side-$preset
    targets=(path_timing)
    [ "$preset" = bench ] && targets=(kestrune_bench path_timing)
    echo "building $side ($preset)" >&2
    if ! { cmake -S "${tree[$side]}" --preset "$preset" -B "$dir" &&
           cmake --build "$dir" -j"$jobs" --target "${targets[@]}"; } >"$dir.log" 2>&1; then
      tail -n 30 "$dir.log" >&2
      echo "the $side build ($preset) failed; see $dir.log" >&2
      exit 1
    fi
  done
done

# One prefix for both Windows builds, one server kept up between the runs.
. "$after/bench/wine_server.sh"
start_wine_server "$root/wineprefix"
for side in before after; do
  "$wine" "$root/$side-windows-bench/bench/path_timing.exe" --filter - </dev/null >/dev/null 2>&1
done

timing_filter=()
bench_filter=()
if [ -n "$filter" ]; then
  timing_filter=(--filter "$filter")
  bench_filter=(--benchmark_filter="$filter")
fi

# Runs a program whose exit code 1 only reports a missed target or a failed
# path (kept in its output); any other failure stops the measurement.
measure() {
  local rc=0
  "$@" || rc=$?
  if [ "$rc" -gt 1 ]; then
    echo "$1 exited with $rc" >&2
    exit 1
  fi
}

rm -rf "$timings"
mkdir -p "$timings"
for round in $(seq "$rounds"); do
  order=(before after)
  [ $((round % 2)) -eq 0 ] && order=(after before)
  for side in "${order[@]}"; do
    echo "round $round of $rounds: $side, kestrune_bench" >&2
    measure "$root/$side-bench/bench/kestrune_bench" "${bench_filter[@]}" \
      --benchmark_out="$timings/$side.bench.$round.json" --benchmark_out_format=json \
      </dev/null >"$timings/$side.bench.$round.txt"
  done
  for side in "${order[@]}"; do
    echo "round $round of $rounds: $side, path_timing" >&2
    measure "$root/$side-bench/bench/path_timing" "${timing_filter[@]}" </dev/null >>"$timings/$side.linux.txt"
  done
  for side in "${order[@]}"; do
    echo "round $round of $rounds: $side, path_timing under Wine" >&2
    measure "$wine" "$root/$side-windows-bench/bench/path_timing.exe" "${timing_filter[@]}" \
      </dev/null >>"$timings/$side.wine.txt"
  done
done
for side in before after; do
  measure "$root/$side-bench/bench/path_timing" --compare "$timings/$side.linux.txt" "$timings/$side.wine.txt" \
    >"$timings/$side.compare.txt"
done

python3 - "$timings" "$rounds" "$before" "$after" "$(($(date +%s) - started))" <<'EOF' | tee "$root/report.md"
import json, re, statistics, subprocess, sys
from pathlib import Path

timings, rounds, trees, elapsed = Path(sys.argv[1]), int(sys.argv[2]), sys.argv[3:5], int(sys.argv[5])
sides = ("before", "after")
UNIT = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

def median(values):
    return statistics.median(values) if values else None

def merge(into, name, value):
    into.setdefault(name, []).append(value)

def bench_times(side):
    times = {}
    for round in range(1, rounds + 1):
        report = json.loads((timings / f"{side}.bench.{round}.json").read_text())
        for b in report["benchmarks"]:
            if b.get("run_type", "iteration") == "iteration" and not b.get("error_occurred"):
                merge(times, b["name"], b["real_time"] * UNIT[b["time_unit"]])
    return times

TARGET = re.compile(r"^(.*?)\s+(\S+)\s+(?:(<=|>=)\s+(\S+)\s+(?:PASS|FAIL)|-\s+(info|not measured))")

def bench_targets(side):
    targets = {}
    for round in range(1, rounds + 1):
        lines = (timings / f"{side}.bench.{round}.txt").read_text().splitlines()
        start = next((i for i, line in enumerate(lines) if line.startswith("Target ")), len(lines))
        prefix = ""
        for line in lines[start + 1:]:
            m = TARGET.match(line)
            if not m:
                # A table's heading: the held table's rows are named as such.
                if line.strip():
                    prefix = "heap held after one call, MiB: " if line.startswith("Heap held after one call") else ""
                continue
            label, value, relation, goal, kind = m.groups()
            label = prefix + label
            # A row not measured in a run carries no goal.
            entry = targets.setdefault(label, {"goal": "-", "values": []})
            if kind == "not measured":
                continue
            entry["goal"] = (relation, float(goal)) if relation else "info"
            entry["values"].append(float(value))
    return targets

def path_times(side, where):
    times = {}
    for line in (timings / f"{side}.{where}.txt").read_text().splitlines():
        fields = line.split()
        if len(fields) >= 3 and fields[0] == "path":
            merge(times, fields[1], float(fields[2]) * 1e3)
    return times

RATIO = re.compile(r"^(\S+)\s+[\d.]+\s+[\d.]+\s+([\d.]+)\s+(reference|<=\s*\S+)\s*(PASS|FAIL)?\s*$")
THROUGHPUT = re.compile(r"^(.+?, Wine GB/s)\s+([\d.]+)\s+(>=\s*\S+)\s+(PASS|FAIL)")
HELD = re.compile(r"^(\S+)\s+([\d.]+)\s+(<=)\s+(\S+)\s+(PASS|FAIL)\s*$")

def wine_targets(side):
    rows = {}
    held = None  # the side of the held table being read
    for line in (timings / f"{side}.compare.txt").read_text().splitlines():
        if line.startswith("Heap held after one call, "):
            held = line.split(",")[1].split()[0]
        elif not line.strip():
            held = None
        elif held and (m := HELD.match(line)):
            rows[f"heap held after one call, MiB, {held}: {m.group(1)}"] = (f"<= {m.group(4)}", float(m.group(2)),
                                                                           m.group(5))
        elif m := RATIO.match(line):
            rows[m.group(1) + ", Wine/Linux"] = (m.group(3), float(m.group(2)), m.group(4) or "")
        elif m := THROUGHPUT.match(line):
            rows[m.group(1)] = (m.group(3), float(m.group(2)), m.group(4))
    return rows

def number(value, digits=3):
    return "n/a" if value is None else f"{value:.{digits}f}"

def names_in_order(tables):
    names = list(tables["after"])
    return names + [n for n in tables["before"] if n not in tables["after"]]

def time_table(title, tables):
    print(f"\n### {title}\n")
    print("| benchmark | before ms | after ms | after/before |")
    print("|---|---:|---:|---:|")
    for name in names_in_order(tables):
        b, a = (median(tables[s].get(name, [])) for s in sides)
        ratio = number(a / b) if a is not None and b else "n/a"
        print(f"| {name} | {number(b)} | {number(a)} | {ratio} |")

def met(goal, value):
    relation, target = goal
    return value <= target if relation == "<=" else value >= target

def shown(goal, value):
    if value is None:
        return "n/a"
    if not isinstance(goal, tuple):
        return number(value)
    return number(value) + (" PASS" if met(goal, value) else " FAIL")

def commit(tree):
    out = subprocess.run(["git", "-C", tree, "log", "-1", "--format=%h %s"], capture_output=True, text=True)
    return out.stdout.strip() or "unknown commit"

print("## Before and after\n")
for side, tree in zip(sides, trees):
    print(f"- {side}: `{tree}` at {commit(tree)}")
print(f"- the median of {rounds} round(s) each; the whole run took {elapsed // 60} min {elapsed % 60} s")

time_table("Native, kestrune_bench (Google Benchmark)", {s: bench_times(s) for s in sides})
time_table("Native, path_timing", {s: path_times(s, "linux") for s in sides})
time_table("Wine, path_timing", {s: path_times(s, "wine") for s in sides})

targets = {s: bench_targets(s) for s in sides}
print("\n### Targets, native (kestrune_bench; the median of the rounds' values)\n")
print("| target | goal | before | after |")
print("|---|---|---:|---:|")
for label in names_in_order(targets):
    goals = [targets[s][label]["goal"] for s in sides if label in targets[s]]
    goal = next((g for g in goals if g != "-"), "-")
    goal_text = f"{goal[0]} {goal[1]:g}" if isinstance(goal, tuple) else goal
    values = [median(targets[s][label]["values"]) if label in targets[s] else None for s in sides]
    print(f"| {label} | {goal_text} | {shown(goal, values[0])} | {shown(goal, values[1])} |")

wine = {s: wine_targets(s) for s in sides}
print("\n### Targets, Wine against Linux (path_timing; the ratio of the medians)\n")
print("| path | goal | before | after |")
print("|---|---|---:|---:|")
for name in names_in_order(wine):
    goal = (wine["after"].get(name) or wine["before"][name])[0]
    cells = []
    for s in sides:
        row = wine[s].get(name)
        digits = 3 if name.startswith("heap held") else 2
        cells.append("n/a" if row is None else f"{row[1]:.{digits}f} {row[2]}".strip())
    print(f"| {name} | {goal} | {cells[0]} | {cells[1]} |")
EOF
