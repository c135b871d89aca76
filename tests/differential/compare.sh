#!/usr/bin/env bash
# Usage: compare.sh LINUX_BUILD WINDOWS_BUILD
# Runs the differential runner of each build on its own module (the Windows
# one under Wine, in the prefix that tests/wine/session.sh keeps) and compares
# the two outputs line by line. On the first case that differs it prints the
# case in full: each call's inputs and both targets' results. Exit 0 when
# every case gave the same results, 1 otherwise.
set -euo pipefail
linux_build=$(cd "$1" && pwd)
windows_build=$(cd "$2" && pwd)
export WINEPREFIX=$windows_build/wineprefix WINEDEBUG=-all
wine=$(cd "$(dirname "$0")/../wine" && pwd)/run.sh
out=$windows_build/tests/differential
linux_runner=$linux_build/tests/differential/differential_runner
windows_runner=$windows_build/tests/differential/differential_runner.exe
linux_module=$linux_build/component/libkestrune64.so
# Kestrune64.dll, or Kestrune32.dll in a 32-bit build.
windows_dll=Kestrune64.dll
[ -f "$windows_build/component/$windows_dll" ] || windows_dll=Kestrune32.dll
windows_module="Z:$windows_build/component/$windows_dll"
windows_module=${windows_module//\//\\}

# run TARGET OUTPUT [ARGUMENTS...]; a run takes seconds, a hung one is stopped.
run() {
  local target=$1 output=$2
  shift 2
  if [ "$target" = linux ]; then
    timeout 300 "$linux_runner" "$linux_module" "$output" "$@"
  else
    timeout 300 "$wine" "$windows_runner" "$windows_module" "$output" "$@" </dev/null
  fi
}

for target in linux windows; do
  status=0
  run "$target" "$out/$target.txt" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "differential: the $target runner failed (exit $status); the last case it finished:" >&2
    tail -n 1 "$out/$target.txt" 2>/dev/null >&2 || true
    exit 1
  fi
done

cases=$(grep -c -v '^end' "$out/linux.txt" || true)
if cmp -s "$out/linux.txt" "$out/windows.txt"; then
  echo "differential $cases cases: ok (Linux and Windows gave the same results)"
  exit 0
fi

# The cases that differ, by shape, and the first one in full.
paste -d '\n' "$out/linux.txt" "$out/windows.txt" | awk -F '\t' '
  NR % 2 == 1 { linux = $0; next }
  linux != $0 { split(linux, f, "\t"); if (first == "") first = f[1]; count++; shapes[f[2]]++ }
  END {
    printf "differential: %d of '"$cases"' cases differ between Linux and Windows\n", count
    for (shape in shapes) printf "  %5d  %s\n", shapes[shape], shape
    print first > "/dev/stderr"
  }' 2>"$out/first.txt"
first=$(cat "$out/first.txt")
if [ "$first" = end ]; then
  echo "after the cases: linux: $(tail -n 1 "$out/linux.txt"); windows: $(tail -n 1 "$out/windows.txt")"
  exit 1
fi
for target in linux windows; do
  run "$target" "$out/$target-case.txt" --only "$first" --full || true
done
paste -d '\n' "$out/linux-case.txt" "$out/windows-case.txt" | awk -F '\t' '
  NR == 1 { for (i = 1; i <= NF; i++) linux[i] = $i; n = NF; next }
  {
    printf "\nfirst difference: case %s (%s)\n", $1, $2
    for (i = 3; i <= (NF > n ? NF : n); i += 2) {
      printf "call %d: %s\n", (i - 1) / 2, (i <= n ? linux[i] : $i)
      same = linux[i + 1] == $(i + 1)
      printf "  linux:   %s\n  windows: %s%s\n", linux[i + 1], $(i + 1), same ? "" : "\n  ^ differs"
    }
  }'
exit 1
