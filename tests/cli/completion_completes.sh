#!/usr/bin/env bash
# The bash completion script completes commands, each command's options, and
# files, directories or @FILE where a value names one; every option that a
# command's help lists is offered.
# Usage: completion_completes.sh TOOL SCRIPT WORKDIR
set -uo pipefail
tool=$1 script=$2 work=$3
rm -rf "$work" && mkdir -p "$work/out" && cd "$work" || exit 1
: >payload.bin
: >files.xml
: >other.txt
# shellcheck source=/dev/null
source "$script"

failures=0
# expect "WORDS..." "COMPLETIONS": the words typed so far, the last one being
# completed; the completions sorted, on one line.
expect() {
  local typed=$1 expected=$2 got
  read -ra COMP_WORDS <<<"$typed"
  [[ $typed == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _kestrune
  got=$(printf '%s\n' "${COMPREPLY[@]+"${COMPREPLY[@]}"}" | LC_ALL=C sort | paste -sd ' ')
  [ "$got" = "$expected" ] || { echo "FAIL: '$typed' completes to '$got', expected '$expected'" >&2; failures=$((failures + 1)); }
}

expect "kestrune re" "reassemble reply requestdata"
expect "kestrune --v" "--version"
expect "kestrune help st" "status"
expect "kestrune status --j" "--json"
expect "kestrune reply --data pa" "payload.bin"
expect "kestrune reply --id " ""
expect "kestrune supply -o o" "out"
expect "kestrune execute @fi" "@files.xml"
expect "kestrune execute <Li" ""
expect "kestrune reply --xml @p" "@payload.bin"
expect "kestrune decode --data-out = pa" "payload.bin"
expect "kestrune reassemble o" "other.txt out"
expect "kestrune getstatus " ""
expect "kestrune dump " "files.xml other.txt out payload.bin"

# Every option in each command's help is offered after '-'.
commands=$("$tool" --help | sed -n '/^Commands:/,/^$/p' | awk 'NF > 1 {print $1}')
[ -n "$commands" ] || { echo "FAIL: no commands in the tool's help" >&2; exit 1; }
for command in $commands; do
  COMP_WORDS=(kestrune "$command" -)
  COMP_CWORD=2
  COMPREPLY=()
  _kestrune
  offered=$(printf '%s\n' "${COMPREPLY[@]}")
  for option in $("$tool" "$command" --help | sed -n 's/^  \(-[-a-z]*\).*/\1/p') --help; do
    # From a string, not a pipe: grep -q leaving early would fail printf's
    # write, and pipefail the check.
    grep -qxF -- "$option" <<<"$offered" ||
      { echo "FAIL: 'kestrune $command -' does not offer $option" >&2; failures=$((failures + 1)); }
  done
done
[ "$failures" = 0 ]
