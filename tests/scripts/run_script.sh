#!/usr/bin/env bash
# Runs a script of this folder under Wine's cscript with the DLL registered
# and checks it: its output is the expected text to the last line (Wine's
# cscript prints nothing more and exits 0 after a script error), and the
# packages it saved are those kestrune.exe, which calls IKestrune, builds.
# Usage: run_script.sh SCRIPT EXPECTED WORK_DIR KESTRUNE_EXE REPLY_FILE
# with WINEPREFIX set, and CSCRIPT naming the script host when it is not
# the 64-bit one (a 32-bit DLL needs the 32-bit host).
set -uo pipefail
script=$1 expected=$2 work=$3 tool=$4 reply=$5
here=$(cd "$(dirname "$0")" && pwd)
run="$here/../wine/run.sh"
dos() { printf 'Z:%s' "$1" | tr / '\\'; }

rm -rf "$work" && mkdir -p "$work/script" "$work/tool" || exit 1
"$run" "${CSCRIPT:-cscript}" //nologo "$(dos "$script")" "$(dos "$work/script")" "$(dos "$reply")" </dev/null >"$work/output" 2>"$work/errors"
tr -d '\r' <"$work/output" >"$work/output.txt"
if [ "$(tail -n 1 "$work/output.txt")" != "Done" ]; then
  echo "the script stopped before its last line (a script error?); it printed:" >&2
  cat "$work/output.txt" >&2
  exit 1
fi
diff -u "$expected" "$work/output.txt" || exit 1

cd "$work/tool" || exit 1
"$run" "$tool" execute '<ListDataOwners/>' -o execute.wbxml &&
  "$run" "$tool" supply --xml '<SID>7</SID>' --id 3 --max 456 ../script/payload.bin -o supply </dev/null || exit 1
cmp "$work/script/execute.wbxml" execute.wbxml || exit 1
count=$(ls supply | wc -l)
[ "$count" -eq "$(ls "$work/script" | grep -c '^supply')" ] || { echo "package counts differ" >&2; exit 1; }
for n in $(seq 1 "$count"); do
  cmp "$work/script/supply$n.wbxml" "supply/$(printf '%06d' "$n").wbxml" || exit 1
done
echo "ok: output as expected, $((count + 1)) packages as kestrune.exe builds them"
