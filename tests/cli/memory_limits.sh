#!/usr/bin/env bash
# Runs encode, decode, status and supply on inputs of tens of MB under a
# series of address-space limits. Each run must end without a signal, and
# either succeed with exactly the output of an unlimited run, or fail with no
# output file, no output on stdout and one line from the tool on stderr.
# Usage: memory_limits.sh TOOL WORKDIR [FIRST_MB LAST_MB STEP_MB]
set -uo pipefail
tool=$1 work=$2 first=${3:-64} last=${4:-1024} step=${5:-48}
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

# 750,000 IDs under Vornal (12 MB), a status reply of 400,000 Names (8 MB as
# XML) and a 20 MB payload to supply.
awk 'BEGIN { printf "<Vornal>"; for (i = 0; i < 750000; i++) printf "<ID>%07d</ID>", i; printf "</Vornal>" }' >ids.xml
awk 'BEGIN { printf "<Vornal><Status><Task><ID>7</ID><Install><Results><Progress><Value>50</Value></Progress>";
             printf "</Results></Install>"; for (i = 0; i < 400000; i++) printf "<Name>%07d</Name>", i;
             printf "</Task></Status></Vornal>" }' >reply.xml
head -c 20000000 /dev/urandom >payload.bin
"$tool" encode ids.xml -o ids.wbxml && "$tool" encode reply.xml -o reply.wbxml || { echo "FAIL: unlimited encode" >&2; exit 1; }

# Each command: its name, then its arguments with OUT for the output path.
commands=(
  "encode|encode ids.xml -o OUT"
  "decode|decode ids.wbxml -o OUT"
  "status|status reply.wbxml --data-out OUT"
  "supply|supply --xml <SID>7</SID> --id 3 --max 65536 payload.bin -o OUT"
)

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs one command with the address space limited to $1 MB (none when 0),
# its output going to out, stdout and stderr to files of those names.
run() {
  local limit=$1
  shift
  local args=("${@//OUT/out}")
  rm -rf out
  if [ "$limit" = 0 ]; then
    "$tool" "${args[@]}" >stdout 2>stderr
  else
    prlimit --as=$((limit * 1024 * 1024)) "$tool" "${args[@]}" >stdout 2>stderr
  fi
}

# What a run gave: the output file or directory, then stdout.
fingerprint() {
  if [ -d out ]; then (cd out && find . -type f | sort | xargs cksum); elif [ -e out ]; then cksum <out; fi
  cksum <stdout
}

for entry in "${commands[@]}"; do
  name=${entry%%|*}
  read -r -a args <<<"${entry#*|}"
  run 0 "${args[@]}" || { fail "$name: the unlimited run failed: $(cat stderr)"; continue; }
  expected=$(fingerprint)
  passed=0 refused=0
  for ((limit = first; limit <= last; limit += step)); do
    run "$limit" "${args[@]}"
    status=$?
    what="$name under $limit MB"
    if [ "$status" -ge 128 ]; then
      fail "$what: killed by signal $((status - 128))"
    elif [ "$status" = 0 ]; then
      [ "$(fingerprint)" = "$expected" ] || fail "$what: exit 0 with an output that differs from the unlimited run's"
      [ ! -s stderr ] || fail "$what: exit 0 with stderr: $(head -c 300 stderr)"
      passed=$((passed + 1))
    else
      [ ! -e out ] || fail "$what: exit $status but its output exists"
      [ ! -s stdout ] || fail "$what: exit $status but stdout holds $(stat -c %s stdout) bytes"
      { [ "$(wc -l <stderr)" = 1 ] && head -c 8 stderr | grep -q '^kestrune'; } ||
        fail "$what: exit $status; stderr must be one line from the tool, not: $(head -c 300 stderr)"
      refused=$((refused + 1))
    fi
  done
  echo "$name: $passed limits succeeded, $refused failed cleanly"
done
exit $((failures > 0))
