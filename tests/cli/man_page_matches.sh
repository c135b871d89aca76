#!/usr/bin/env bash
# Checks that the man page has the standard sections, carries the version's
# date, holds each command's help text as the tool prints it, and is
# installed gzipped the same way every time (no name or time in the header).
# Usage: man_page_matches.sh TOOL MAN_PAGE DATE
set -euo pipefail
tool=$1 page=$2 date=$3
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
head -1 "$page" | grep -qF ".TH KESTRUNE 1 $date \"kestrune " || fail "the title line is not dated $date: $(head -1 "$page")"
for section in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS '"EXIT STATUS"' EXAMPLES '"SEE ALSO"'; do
  grep -qx "\.SH $section" "$page" || fail "no section $section"
done
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || fail "groff fails: $warnings"
[ -z "$warnings" ] || fail "groff warns: $warnings"

# The page's lines with roff's quoting undone and the indentation dropped,
# and the help's, with "Usage: " and the "Options:" heading taken out.
text=$(sed -e 's/\\-/-/g' -e 's/\\e/\\/g' -e 's/^\\&//' -e 's/^ *//' "$page")
commands=$("$tool" --help | sed -n '/^Commands:/,/^$/p' | awk 'NF > 1 {print $1}')
[ -n "$commands" ] || fail "no commands in the tool's help"
for command in $commands; do
  [ "$(grep -cx "\.SS $command" "$page")" = 2 ] || fail "no section for $command in COMMANDS and in OPTIONS"
  synopsis=$("$tool" help "$command" | head -1 | sed 's/^Usage: //')
  sed -n '/^\.SH SYNOPSIS/,/^\.SH DESCRIPTION/p' "$page" | sed 's/\\-/-/g' | grep -qxF -- "$synopsis" ||
    fail "SYNOPSIS lacks: $synopsis"
  while IFS= read -r line; do
    line=$(sed -e 's/^Usage: //' -e 's/^ *//' <<<"$line")
    [ -z "$line" ] || [ "$line" = "Options:" ] || [ "$line" = "Exit codes:" ] && continue
    grep -qxF -- "$line" <<<"$text" || fail "the man page lacks the $command help line: $line"
  done < <("$tool" help "$command")
done
while IFS= read -r line; do
  line=$(sed 's/^ *//' <<<"$line")
  [ -z "$line" ] || [ "$line" = "Examples:" ] || [ "$line" = "Exit codes:" ] && continue
  grep -qxF -- "$line" <<<"$text" || fail "the man page lacks the example or exit code line: $line"
done < <("$tool" --help | sed -n '/^Examples:/,$p')

# gzip -n: no name (flag byte 3 clear) and no time (bytes 4 to 7 zero).
[ "$(od -An -tx1 -j3 -N5 "$page.gz" | tr -d ' \n')" = 0000000000 ] || fail "$page.gz carries a name or a time"
cmp -s "$page" <(gzip -dc "$page.gz") || fail "$page.gz does not hold $page"
