#!/usr/bin/env bash
# Checks that the man page holds each command's help text as the tool prints it.
# Usage: man_page_matches.sh TOOL MAN_PAGE
set -euo pipefail
tool=$1 page=$2
# The page's text with roff's quoting undone.
text=$(sed -e 's/\\-/-/g' -e 's/\\e/\\/g' -e 's/^\\&//' "$page")
for command in encode decode dump execute getstatus requestdata supply status; do
  grep -qx "\.SS $command" "$page" || { echo "FAIL: no section for $command" >&2; exit 1; }
  help=$("$tool" help "$command")
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    grep -qxF -- "$line" <<<"$text" || { echo "FAIL: the man page lacks the $command help line: $line" >&2; exit 1; }
  done <<<"$help"
done
