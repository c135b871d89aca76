#!/usr/bin/env bash
# Splits a file of random bytes with 'kestrune supply' and checks that the
# packages carry it whole and in order: each package is the fixed framing
# of <SID>7</SID> for task 3 around its chunk, MoreData on all but the last.
# Usage: supply_reassembles.sh TOOL WORKDIR SIZE MAX   (SIZE > 0)
set -euo pipefail
tool=$1 work=$2 size=$3 max=$4
rm -rf "$work" && mkdir -p "$work" && cd "$work"
head -c "$size" /dev/urandom >payload.bin
"$tool" supply --xml '<SID>7</SID>' --id 3 --max "$max" payload.bin -o out >summary.txt

# The mb_u_int32 of a length, as bytes.
mb_length() {
  local value=$1 groups=()
  groups=($((value & 127)))
  while [ $((value >>= 7)) -gt 0 ]; do groups=($(((value & 127) | 128)) "${groups[@]}"); done
  printf "$(printf '\\x%02x' "${groups[@]}")"
}

chunk=$((max - 256))
: >joined.bin
index=0
left=$size
while [ "$left" -gt 0 ]; do
  index=$((index + 1))
  this=$((left < chunk ? left : chunk))
  left=$((left - this))
  package=$(printf 'out/%06d.wbxml' "$index")
  {
    printf '\x02\x81\x0f\x6a\x00\x4b\x53\x5a\xc3\x01\x33\x01\x72\x6f\xc3\x01\x37\x4c\xc3'
    mb_length "$this"
  } >prefix.bin
  if [ "$left" -gt 0 ]; then printf '\x01\x23\x01\x01\x01\x01' >suffix.bin; else printf '\x01\x01\x01\x01\x01' >suffix.bin; fi
  prefix=$(stat -c %s prefix.bin)
  cmp -s prefix.bin <(head -c "$prefix" "$package") || { echo "FAIL: $package: unexpected framing before the chunk" >&2; exit 1; }
  cmp -s suffix.bin <(tail -c "$(stat -c %s suffix.bin)" "$package") || { echo "FAIL: $package: unexpected framing after the chunk" >&2; exit 1; }
  [ "$(stat -c %s "$package")" -eq $((prefix + this + $(stat -c %s suffix.bin))) ] || { echo "FAIL: $package: wrong size" >&2; exit 1; }
  tail -c +$((prefix + 1)) "$package" | head -c "$this" >>joined.bin
done
[ ! -e "$(printf 'out/%06d.wbxml' $((index + 1)))" ] || { echo "FAIL: more packages than $index" >&2; exit 1; }
cmp payload.bin joined.bin || { echo "FAIL: the chunks do not make the file" >&2; exit 1; }
grep -qx "$index packages\?, $size payload bytes, .* bytes written to out" summary.txt ||
  { echo "FAIL: summary: $(cat summary.txt)" >&2; exit 1; }
