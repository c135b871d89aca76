#!/usr/bin/env bash
# Runs the kestrune tool once in a fresh work directory and checks what it did.
#
# Usage: run_case.sh TOOL WORKDIR [CHECKS...] -- ARGS...
#   --given-hex PATH HEX   create PATH (relative to WORKDIR) holding these bytes
#   --given-random PATH N  create PATH holding N random bytes
#   --given-awk PATH PROG  create PATH holding what the awk program PROG prints
#   --given-dir PATH       create the directory PATH
#   --chmod MODE PATH      set the permissions of PATH
#   --stdin-hex HEX        feed these bytes on stdin (default: nothing)
#   --stdin-text TEXT      feed this text on stdin
#   --pipe-from N ARGS...  feed the stdout of 'TOOL ARGS' (N arguments)
#   --tty                  run with stdin, stdout and stderr on a terminal;
#                          the output checks then see stdout and stderr merged
#   --stdout-full          run with stdout on /dev/full
#   --exit N               expected exit code (default 0)
#   --stdout-hex HEX       stdout is exactly these bytes
#   --stdout-text TEXT     stdout is exactly this text
#   --stdout-file FILE     stdout is exactly the content of FILE
#   --stdout-has TEXT      stdout contains TEXT
#   --stdout-line TEXT     a line of stdout, carriage returns removed, is TEXT
#   --stderr-has TEXT      stderr contains TEXT (otherwise a success must be silent)
#   --stderr-lines N       stderr has N lines
#   --file-hex PATH HEX    PATH (relative to WORKDIR) holds exactly these bytes
#   --file-text PATH TEXT  PATH holds exactly this text
#   --file-mode PATH MODE  PATH has these permissions (octal)
#   --file-same PATH FILE  PATH holds exactly the content of FILE
#   --no-file PATH         PATH does not exist afterwards
# A failing run must print exactly one line on stderr, starting "kestrune";
# no run may leave a temporary file of the tool's behind.
set -uo pipefail

tool=$1 work=$2
shift 2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

# Bytes from hex digits, spaces allowed.
write_hex() {
  local digits
  digits=$(printf '%s' "$1" | tr -d ' \n')
  printf "$(printf '%s' "$digits" | sed -E 's/(..)/\\x\1/g')"
}

stdin_hex="" stdin_text="" have_stdin_text=0 pipe_from=() tty=0 stdout_full=0 expected_exit=0
stdout_checks=() stderr_checks=() file_checks=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case $1 in
    --given-hex) mkdir -p "$(dirname "$2")"; write_hex "$3" >"$2"; shift 3 ;;
    --given-random) head -c "$3" /dev/urandom >"$2"; shift 3 ;;
    --given-awk) awk "BEGIN { $3 }" >"$2"; shift 3 ;;
    --given-dir) mkdir -p "$2"; shift 2 ;;
    --chmod) chmod "$2" "$3"; shift 3 ;;
    --stdin-hex) stdin_hex=$2; shift 2 ;;
    --stdin-text) stdin_text=$2; have_stdin_text=1; shift 2 ;;
    --pipe-from) pipe_from=("${@:3:$2}"); shift $((2 + $2)) ;;
    --tty) tty=1; shift ;;
    --stdout-full) stdout_full=1; shift ;;
    --exit) expected_exit=$2; shift 2 ;;
    --stdout-hex | --stdout-text | --stdout-file | --stdout-has | --stdout-line) stdout_checks+=("$1" "$2"); shift 2 ;;
    --stderr-has | --stderr-lines) stderr_checks+=("$1" "$2"); shift 2 ;;
    --file-hex | --file-same | --file-text | --file-mode) file_checks+=("$1" "$2" "$3"); shift 3 ;;
    --no-file) file_checks+=("$1" "$2" ""); shift 2 ;;
    *) echo "run_case.sh: unknown check '$1'" >&2; exit 1 ;;
  esac
done
[ "${1:-}" = "--" ] || { echo "run_case.sh: missing '--' before the tool's arguments" >&2; exit 1; }
shift
tool_args=("$@")

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Lower-case hex digits of a file, no spaces.
hex_of() { od -An -tx1 -v "$1" | tr -d ' \n'; }
normal_hex() { printf '%s' "$1" | tr -d ' \n' | tr 'A-F' 'a-f'; }

if [ ${#pipe_from[@]} -gt 0 ]; then
  "$tool" "${pipe_from[@]}" >stdin.bin || fail "the piped run failed"
elif [ "$have_stdin_text" = 1 ]; then
  printf '%s' "$stdin_text" >stdin.bin
else
  write_hex "$stdin_hex" >stdin.bin
fi

if [ "$tty" = 1 ]; then
  command=$(printf '%q ' "$tool" "${tool_args[@]}")
  script -qec "$command" /dev/null <stdin.bin >stdout.bin 2>/dev/null
  status=$?
  : >stderr.bin
elif [ "$stdout_full" = 1 ]; then
  "$tool" "${tool_args[@]}" <stdin.bin >/dev/full 2>stderr.bin
  status=$?
  : >stdout.bin
else
  "$tool" "${tool_args[@]}" <stdin.bin >stdout.bin 2>stderr.bin
  status=$?
fi

[ "$status" = "$expected_exit" ] || fail "exit code $status, expected $expected_exit"

set -- "${stdout_checks[@]+"${stdout_checks[@]}"}"
while [ $# -gt 0 ]; do
  case $1 in
    --stdout-hex) [ "$(hex_of stdout.bin)" = "$(normal_hex "$2")" ] || fail "stdout is $(hex_of stdout.bin), expected $(normal_hex "$2")" ;;
    --stdout-text) [ "$(cat stdout.bin; echo .)" = "$2." ] || fail "stdout differs from the expected text" ;;
    --stdout-file) cmp -s stdout.bin "$2" || fail "stdout differs from $2" ;;
    --stdout-has) grep -qF -- "$2" stdout.bin || fail "stdout lacks '$2'" ;;
    --stdout-line) tr -d '\r' <stdout.bin | grep -qxF -- "$2" || fail "stdout has no line '$2'" ;;
  esac
  shift 2
done

set -- "${stderr_checks[@]+"${stderr_checks[@]}"}"
while [ $# -gt 0 ]; do
  case $1 in
    --stderr-has) grep -qF -- "$2" stderr.bin || fail "stderr lacks '$2'" ;;
    --stderr-lines) [ "$(wc -l <stderr.bin)" = "$2" ] || fail "stderr has $(wc -l <stderr.bin) lines, expected $2" ;;
  esac
  shift 2
done
if [ ${#stderr_checks[@]} = 0 ] && [ "$status" = 0 ] && [ -s stderr.bin ]; then
  fail "a successful run wrote to stderr"
fi
if [ "$status" != 0 ] && [ "$tty" = 0 ]; then
  [ "$(wc -l <stderr.bin)" = 1 ] && head -c 8 stderr.bin | grep -q '^kestrune' ||
    fail "a failure must print one line starting 'kestrune' on stderr"
fi

set -- "${file_checks[@]+"${file_checks[@]}"}"
while [ $# -gt 0 ]; do
  case $1 in
    --file-hex) { [ -f "$2" ] && [ "$(hex_of "$2")" = "$(normal_hex "$3")" ]; } || fail "$2 does not hold $(normal_hex "$3")" ;;
    --file-same) cmp -s "$2" "$3" || fail "$2 differs from $3" ;;
    --file-mode) [ "$(stat -c %a "$2")" = "$3" ] || fail "$2 has mode $(stat -c %a "$2"), expected $3" ;;
    --file-text) [ -f "$2" ] && [ "$(cat "$2"; echo .)" = "$3." ] || fail "$2 does not hold the expected text" ;;
    --no-file) [ ! -e "$2" ] || fail "$2 exists" ;;
  esac
  shift 3
done

leftovers=$(find . -name '.*.kestrune-*' | head -5)
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"

if [ "$failures" != 0 ]; then
  echo "--- command: $(printf '%q ' "${tool_args[@]}")" >&2
  echo "--- stdout:" >&2; head -c 2000 stdout.bin >&2; echo >&2
  echo "--- stderr:" >&2; cat stderr.bin >&2
  exit 1
fi
