#!/usr/bin/env bash
# 'kestrune supply' keeps what its clean-up needs in constant memory: eight
# times the packages (20,000 and 160,000 at --max 257) raise its peak
# resident size by less than 2 MB (72 bytes a package would be 10 MB).
# Usage: supply_memory.sh TOOL WORKDIR
set -euo pipefail
tool=$1 work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work"
peak() {
  head -c "$1" /dev/urandom >payload.bin
  rm -rf out
  /usr/bin/time -f %M -o peak.txt "$tool" supply --xml '<SID>1</SID>' --id 1 --max 257 payload.bin -o out >/dev/null
  cat peak.txt
}
small=$(peak 20000)
large=$(peak 160000)
echo "peak resident size: $small KB at 20,000 packages, $large KB at 160,000"
[ $((large - small)) -lt 2048 ] || { echo "FAIL: the peak grows by $((large - small)) KB" >&2; exit 1; }
