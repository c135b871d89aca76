#!/usr/bin/env bash
# Builds the Linux library, tool and Debian packages (preset deb) and the
# 64-bit DLL and tool (preset windows) a second time, from a copy of the
# sources in another folder, and fails unless every output is byte for byte
# the one this tree's build made: no build path and no time stamp reaches
# them. Only the needed targets are built. Run after the deb and windows
# presets are built (scripts/check-install.sh builds deb).
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
jobs=$(nproc)

fail() {
  echo "check-reproducible: $*" >&2
  exit 1
}

# The sources as git sees them (tracked, and new files not ignored), at a
# path of another length.
copy=$scratch/another/source/folder
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$copy"

cpack --preset deb -B "$scratch/debs-here" >/dev/null
(
  cd "$copy"
  cmake --preset deb >/dev/null
  cmake --build --preset deb -j"$jobs" >/dev/null
  cpack --preset deb -B "$scratch/debs-there" >/dev/null
  cmake --preset windows -DKESTRUNE_BUILD_TESTS=OFF >/dev/null
  cmake --build --preset windows -j"$jobs" --target kestrune64 kestrune >/dev/null
)

compared=0
same() {
  cmp "$1" "$2" >/dev/null || fail "$1 and $2 differ"
  compared=$((compared + 1))
}
for deb in "$scratch"/debs-here/*.deb; do
  same "$deb" "$scratch/debs-there/$(basename "$deb")"
done
for output in build/deb/component/libkestrune64.so.* build/deb/tools/kestrune build/windows/component/Kestrune64.dll \
  build/windows/tools/kestrune.exe build/windows/component/include/kestrune.h \
  build/windows/component/include/kestrune_i.c build/windows/component/include/kestrune.tlb; do
  [ -L "$output" ] || same "$output" "$copy/$output"
done
[ "$(ls "$scratch"/debs-there/*.deb | wc -l)" = "$(ls "$scratch"/debs-here/*.deb | wc -l)" ] ||
  fail "the two builds made different sets of packages"
echo "check-reproducible: ok, $compared outputs byte-identical in two builds from two folders"
