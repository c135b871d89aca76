#!/usr/bin/env bash
# 'kestrune supply' splits a file of random bytes and 'kestrune reassemble'
# joins the packages: the same bytes come back. Then a package taken out of
# the middle, and one of the packages swapped for a package of another
# transfer, each fail the reassembly with nothing written.
# Usage: supply_then_reassemble.sh TOOL WORKDIR SIZE MAX   (SIZE > 2 * (MAX - 256))
set -euo pipefail
tool=$1 work=$2 size=$3 max=$4
rm -rf "$work" && mkdir -p "$work" && cd "$work"
head -c "$size" /dev/urandom >payload.bin
"$tool" supply --xml '<SID>7</SID>' --id 3 --max "$max" payload.bin -o out >supply.txt
packages=$(cut -d' ' -f1 supply.txt)
"$tool" reassemble out -o back.bin >summary.txt
cmp payload.bin back.bin || { echo "FAIL: the reassembled bytes differ" >&2; exit 1; }
grep -qx "$packages packages of task ID 3, $size payload bytes written to back.bin" summary.txt ||
  { echo "FAIL: summary: $(cat summary.txt)" >&2; exit 1; }

expect_refusal() {
  local what=$1 expected=$2
  shift 2
  if "$tool" reassemble "$@" -o refused.bin 2>stderr.txt; then echo "FAIL: $what: reassembled" >&2; exit 1; fi
  grep -qF -- "$expected" stderr.txt || { echo "FAIL: $what: $(cat stderr.txt)" >&2; exit 1; }
  [ ! -e refused.bin ] || { echo "FAIL: $what: refused.bin written" >&2; exit 1; }
}

middle=$(printf "%06d.wbxml" $((packages / 2 + 1)))
mv "out/$middle" middle.wbxml
expect_refusal "a gap" "out: $middle is missing" out
mv middle.wbxml "out/$middle"

head -c $((3 * (max - 256))) payload.bin >other.bin
"$tool" supply --xml '<SID>8</SID>' --id 3 --max "$max" other.bin -o other >/dev/null
cp other/000002.wbxml "out/$middle"
expect_refusal "a foreign package" "out/$middle: task ID 3, SID '8', where out/000001.wbxml has task ID 3, SID '7'" out
