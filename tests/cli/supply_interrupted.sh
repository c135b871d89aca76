#!/usr/bin/env bash
# Ctrl-C (SIGINT) and SIGTERM during 'kestrune supply': the run ends by the
# signal and removes the packages it wrote, and the directory when it made
# it; a file that was there before stays, and the next run succeeds.
# Usage: supply_interrupted.sh TOOL WORKDIR
set -uo pipefail
set -m  # a background job gets SIGINT as a foreground one would
tool=$1 work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
head -c 300000 /dev/urandom >payload.bin
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# interrupt SIGNAL DIRECTORY: a run reading from a pipe that stalls after
# 100,000 bytes, signalled once it has written packages.
interrupt() {
  local signal=$1 directory=$2
  rm -f feed && mkfifo feed
  { head -c 100000 payload.bin; sleep 30; } >feed &
  local feeder=$!
  "$tool" supply --xml '<SID>1</SID>' --id 1 --max 1280 feed -o "$directory" >stdout 2>stderr &
  local run=$!
  for _ in $(seq 100); do
    [ "$(find "$directory" -name '*.wbxml' 2>/dev/null | wc -l)" -ge 50 ] && break
    sleep 0.1
  done
  kill -"$signal" $run
  wait $run
  status=$?
  kill $feeder 2>/dev/null
  wait $feeder 2>/dev/null
}

for signal in INT TERM; do
  interrupt $signal out
  expected=$((128 + $(kill -l $signal)))
  [ "$status" = "$expected" ] || fail "SIG$signal: exit $status, expected $expected"
  [ ! -e out ] || fail "SIG$signal: the run's directory is left, with $(ls -A out | wc -l) files"
  mkdir -p kept && echo notes >kept/notes.txt
  interrupt $signal kept
  [ "$(ls -A kept)" = notes.txt ] || fail "SIG$signal into a directory of its own: left $(ls -A kept | head -3)"
  "$tool" supply --xml '<SID>1</SID>' --id 1 --max 1280 payload.bin -o kept >stdout 2>stderr ||
    fail "SIG$signal: the next run fails: $(cat stderr)"
  rm -rf kept
done
exit $((failures > 0))
