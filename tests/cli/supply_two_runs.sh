#!/usr/bin/env bash
# Two 'kestrune supply' runs into one directory at once, several rounds:
# exactly one succeeds, and the directory then holds exactly its packages; the
# other fails with one line and leaves none of its own (nor removes the
# winner's).
# Usage: supply_two_runs.sh TOOL WORKDIR [ROUNDS]
set -uo pipefail
tool=$1 work=$2 rounds=${3:-6}
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
head -c 400000 /dev/urandom >payload.bin
failures=0
fail() { echo "FAIL: round $round: $*" >&2; failures=$((failures + 1)); }

# The SID byte of every package in out (offset 16 of each), sorted and counted.
sids() { for f in out/*.wbxml; do od -An -tx1 -j 16 -N1 "$f"; done | sort | uniq -c | tr -s ' \n' ' '; }

for ((round = 1; round <= rounds; round++)); do
  rm -rf out
  "$tool" supply --xml '<SID>1</SID>' --id 1 --max 1280 payload.bin -o out >stdout1 2>stderr1 &
  first=$!
  "$tool" supply --xml '<SID>2</SID>' --id 2 --max 1280 payload.bin -o out >stdout2 2>stderr2 &
  second=$!
  wait $first; status1=$?
  wait $second; status2=$?
  packages=$(find out -name '*.wbxml' 2>/dev/null | wc -l)
  if [ "$status1" = 0 ] && [ "$status2" = 0 ]; then
    fail "both runs succeeded; packages by SID: $(sids)"
  elif [ "$status1" = 0 ] || [ "$status2" = 0 ]; then
    winner=$([ "$status1" = 0 ] && echo 1 || echo 2)
    loser=$((3 - winner))
    [ "$(sids)" = " $(grep -o '[0-9]* packages' stdout$winner | cut -d' ' -f1) 3$winner " ] ||
      fail "the directory does not hold exactly run $winner's packages: $(sids)"
    [ "$(wc -l <stderr$loser)" = 1 ] && grep -q '^kestrune supply: ' stderr$loser ||
      fail "run $loser failed without one line: $(cat stderr$loser)"
  else
    fail "both runs failed and left $packages packages: $(cat stderr1 stderr2)"
  fi
  leftovers=$(find . -name '.*.kestrune-*' | head -3)
  [ -z "$leftovers" ] || fail "temporary files left: $leftovers"
done
exit $((failures > 0))
