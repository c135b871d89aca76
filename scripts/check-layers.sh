#!/usr/bin/env bash
# Fails on an include that runs upwards: each folder of the README's layout
# table includes only from itself and the folders listed before it;
# packages/ and dom_backends/ stand side by side on engine/, neither on the
# other, and tests/, bench/ and fuzz/ share one row.
# Reads every tracked C++ file's quoted includes that name a folder.
set -euo pipefail
cd "$(dirname "$0")/.."

# What each folder may include besides itself.
declare -A below=(
  [platform]=""
  [engine]="platform"
  [packages]="platform engine"
  [dom_backends]="platform engine"
  [component]="platform engine packages dom_backends"
  [tools]="platform engine packages dom_backends component"
  [bindings]="platform engine packages dom_backends component"
  [examples]="platform engine packages dom_backends component"
  [tests]="platform engine packages dom_backends component tools examples fuzz bench"
  [bench]="platform engine packages dom_backends component tools examples tests fuzz"
  [fuzz]="platform engine packages dom_backends component tools examples tests bench"
)

upward=0
while IFS=: read -r file line text; do
  from=${file%%/*}
  to=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"/]*\)\/.*/\1/p' <<<"$text")
  [ -n "$to" ] && [ -n "${below[$to]+known}" ] && [ -n "${below[$from]+known}" ] || continue
  [ "$to" = "$from" ] && continue
  case " ${below[$from]} " in
    *" $to "*) ;;
    *) echo "$file:$line: $from/ includes $to/, which is not below it: $text" >&2; upward=1 ;;
  esac
done < <(git grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -- '*.cpp' '*.h' '*.c' '*.cc')

if [ "$upward" -ne 0 ]; then
  echo "check-layers: includes that run upwards (see the README's layout table)" >&2
  exit 1
fi
echo "check-layers: ok"
