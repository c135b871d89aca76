#!/usr/bin/env bash
# Ctrl-C (SIGINT) and SIGTERM while 'kestrune reassemble' writes its output:
# the run ends by the signal, the file that was at the target stays as it
# was, and no temporary file is left beside it.
# Usage: output_interrupted.sh TOOL WORKDIR
set -uo pipefail
set -m  # a background job gets SIGINT as a foreground one would
tool=$1 work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

head -c 3000 /dev/urandom >payload.bin
"$tool" supply --xml '<SID>1</SID>' --id 1 --max 1280 payload.bin -o packages >/dev/null || exit 1
mkdir run && cp packages/000001.wbxml run/ || exit 1

for signal in INT TERM; do
  echo before >out.bin
  rm -f run/000002.wbxml && mkfifo run/000002.wbxml
  # The second package never comes: the run waits with its output open.
  { sleep 30; } >run/000002.wbxml &
  feeder=$!
  "$tool" reassemble run/000001.wbxml run/000002.wbxml -o out.bin >stdout 2>stderr &
  job=$!
  for _ in $(seq 100); do
    [ -n "$(find . -maxdepth 1 -name '.out.bin.kestrune-*')" ] && break
    sleep 0.1
  done
  [ -n "$(find . -maxdepth 1 -name '.out.bin.kestrune-*')" ] || fail "SIG$signal: the run made no temporary file"
  kill -"$signal" $job
  wait $job
  status=$?
  kill $feeder 2>/dev/null
  wait $feeder 2>/dev/null
  expected=$((128 + $(kill -l $signal)))
  [ "$status" = "$expected" ] || fail "SIG$signal: exit $status, expected $expected"
  [ "$(cat out.bin)" = before ] || fail "SIG$signal: the target changed"
  left=$(find . -maxdepth 1 -name '.out.bin*')
  [ -z "$left" ] || fail "SIG$signal: left $left"
done
exit $((failures > 0))
