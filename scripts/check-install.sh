#!/usr/bin/env bash
# Installs the built trees and checks them as their users see them: the Linux
# install tree and the Debian packages (built with the deb preset, passed by
# lintian, unpacked into a scratch root) each get the consumer program built
# against them through find_package and through pkg-config, with no path into
# the source tree, and run; the Windows SDK folder and its .zip hold what they
# should, and the README client compiles against the SDK alone. Run after the
# linux and windows presets are built.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "check-install: $*" >&2
  exit 1
}

# The functions the library exports, with the Windows names.
exports="CoTaskMemAlloc CoTaskMemFree CoTaskMemRealloc DllCanUnloadNow DllGetClassObject
SafeArrayAccessData SafeArrayCreate SafeArrayCreateVector SafeArrayDestroy SafeArrayGetDim
SafeArrayGetElemsize SafeArrayGetLBound SafeArrayGetUBound SafeArrayGetVartype SafeArrayLock
SafeArrayRedim SafeArrayUnaccessData SafeArrayUnlock SysAllocString SysAllocStringLen
SysFreeString SysStringByteLen SysStringLen VariantClear VariantInit"

# The files below PREFIX, one relative path a line, sorted.
list_tree() {
  (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
}

# The library, header, package files and tool under PREFIX, with the
# libraries in PREFIX/LIBDIR.
check_linux_tree() {
  local prefix=$1 libdir=$2 path
  for path in $libdir/libkestrune64.so.1.0.0 include/kestrune.h include/kestrune64/automation.h \
    include/kestrune64/com.h $libdir/cmake/Kestrune64/Kestrune64Config.cmake \
    $libdir/cmake/Kestrune64/Kestrune64ConfigVersion.cmake $libdir/pkgconfig/kestrune64.pc \
    share/kestrune/kestrune.idl share/man/man1/kestrune.1.gz share/bash-completion/completions/kestrune bin/kestrune; do
    [ -f "$prefix/$path" ] || fail "$prefix: no $path"
  done
  local lib=$prefix/$libdir
  [ "$(readlink "$lib/libkestrune64.so")" = libkestrune64.so.1 ] || fail "$lib: libkestrune64.so is not a link to libkestrune64.so.1"
  [ "$(readlink "$lib/libkestrune64.so.1")" = libkestrune64.so.1.0.0 ] || fail "$lib: libkestrune64.so.1 is not a link to libkestrune64.so.1.0.0"
  readelf -d "$lib/libkestrune64.so.1.0.0" | grep -q 'Library soname: \[libkestrune64.so.1\]' ||
    fail "$lib: the library's SONAME is not libkestrune64.so.1"
  [ "$(nm -D --defined-only "$lib/libkestrune64.so.1" | awk '{print $3}' | LC_ALL=C sort | xargs)" = "$(echo $exports)" ] ||
    fail "$lib: the library does not export exactly: $(echo $exports)"
  readelf -d "$prefix/bin/kestrune" | grep -qF "Library runpath: [\$ORIGIN/../$libdir]" ||
    fail "$prefix: bin/kestrune's RUNPATH is not \$ORIGIN/../$libdir"
  local loaded
  loaded=$(ldd "$prefix/bin/kestrune" | awk '$1 == "libkestrune64.so.1" {print $3}')
  [ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$lib/libkestrune64.so.1")" ] ||
    fail "$prefix: bin/kestrune loads ${loaded:-no libkestrune64.so.1}, not the library beside it"
}

# An ELF file built with Debian's hardening flags: read-only relocations bound
# at load time, the stack protector and fortified libc calls.
check_hardened() {
  local segments dynamic imports
  segments=$(readelf -lW "$1") dynamic=$(readelf -dW "$1") imports=$(nm -D --undefined-only "$1")
  grep -q GNU_RELRO <<<"$segments" || fail "$1: no read-only relocations (relro)"
  grep -q 'FLAGS.*BIND_NOW' <<<"$dynamic" || fail "$1: not bound at load time (bindnow)"
  grep -q ' __stack_chk_fail@' <<<"$imports" || fail "$1: no stack protector"
  grep -q ' __[a-z]*_chk@' <<<"$imports" || fail "$1: no fortified libc call"
}

# The installed tool converts a request both ways, and names its version.
check_tool() {
  local tool=$1/bin/kestrune version=$2 xml='<Vornal><Execute><ListDataOwners/></Execute></Vornal>'
  [ "$(printf '%s' "$xml" | "$tool" encode | "$tool" decode)" = "$xml" ] || fail "$tool: encode | decode does not give the text back"
  "$tool" --version | grep -qF "$version" || fail "$tool --version does not name $version"
  local completion=$1/share/bash-completion/completions/kestrune
  [ "$(bash -c 'source "$1"; COMP_WORDS=(kestrune reas); COMP_CWORD=1; _kestrune; echo "${COMPREPLY[*]}"' _ "$completion")" = reassemble ] ||
    fail "$completion does not complete 'kestrune reas'"
}

# The consumer program, built from a copy outside the tree through
# find_package (CMAKE_PREFIX_PATH) and through pkg-config, and run.
check_consumer() {
  local prefix=$1 libdir=$2 name=$3 build=$scratch/consumer-$3
  shift 3
  mkdir -p "$build"
  cp tests/consumer/CMakeLists.txt tests/consumer/consumer.cpp "$build/"
  cmake -S "$build" -B "$build/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build/cmake" >/dev/null
  "$build/cmake/consumer"
  # The pkg-config line, with the environment the caller gives (a sysroot for
  # the unpacked packages).
  local flags
  flags=$(env "$@" pkg-config --cflags --libs kestrune64)
  g++ -std=c++17 -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow -Werror "$build/consumer.cpp" -o "$build/consumer-pc" $flags -Wl,-rpath,"$prefix/$libdir"
  "$build/consumer-pc"
  echo "check-install: consumer on $name: g++ -std=c++17 consumer.cpp $flags"
}

# Linux: the install tree.
linux=$scratch/linux
cmake --install build/linux --prefix "$linux" >/dev/null
check_linux_tree "$linux" lib
version=$(PKG_CONFIG_LIBDIR="$linux/lib/pkgconfig" pkg-config --modversion kestrune64)
check_tool "$linux" "$version"
check_consumer "$linux" lib "the install tree" PKG_CONFIG_LIBDIR="$linux/lib/pkgconfig"

# Linux: the Debian packages, built with Debian's flags for /usr, accepted by
# lintian, and unpacked into a scratch root. Together they hold every installed
# file, with the libraries in Debian's multiarch folder, and each package its
# copyright file and changelog.
cmake --preset deb >/dev/null
cmake --build --preset deb -j"$(nproc)" >/dev/null
cpack --preset deb -B "$scratch/debs" >/dev/null
debs=("$scratch"/debs/*.deb)
lintian --fail-on error,warning "${debs[@]}" || fail "lintian finds errors or warnings in the packages"
echo "check-install: lintian: no error and no warning in ${#debs[@]} packages"
multiarch=lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
root=$scratch/root
packages=(libkestrune64-1 libkestrune64-dev kestrune)
for package in "${packages[@]}"; do
  deb=$(ls "$scratch/debs/${package}_${version}"*_*.deb 2>/dev/null) || fail "cpack made no $package package"
  dpkg-deb -x "$deb" "$root"
  for path in copyright changelog.gz; do
    [ -f "$root/usr/share/doc/$package/$path" ] || fail "the $package package holds no $path"
  done
done
dpkg-deb -f "$scratch"/debs/kestrune_*.deb Depends | grep -q "libkestrune64-1 (>= $version)" ||
  fail "the kestrune package does not depend on libkestrune64-1 >= $version"
dpkg-deb -f "$scratch"/debs/libkestrune64-dev_*.deb Depends | grep -q "libkestrune64-1 (= $version)" ||
  fail "the libkestrune64-dev package does not depend on libkestrune64-1 $version"
[ "$(list_tree "$root/usr" | grep -v '^share/doc/' | sed "s|^$multiarch/|lib/|" | LC_ALL=C sort)" = "$(list_tree "$linux")" ] ||
  fail "the packages do not hold the install tree"
check_linux_tree "$root/usr" "$multiarch"
check_hardened "$root/usr/$multiarch/libkestrune64.so.1.0.0"
check_hardened "$root/usr/bin/kestrune"
check_tool "$root/usr" "$version"
check_consumer "$root/usr" "$multiarch" "the packages" PKG_CONFIG_LIBDIR="$root/usr/$multiarch/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$root"

# Windows: the SDK folder, its .zip, and a client compiled against it alone.
windows=$scratch/windows
cmake --install build/windows --prefix "$windows" >/dev/null
expected="bin/kestrune.exe bin/Kestrune64.dll include/kestrune.h include/kestrune_i.c lib/kestrune.tlb share/kestrune/kestrune.idl"
[ "$(list_tree "$windows" | xargs)" = "$(echo $expected | tr ' ' '\n' | LC_ALL=C sort | xargs)" ] ||
  fail "the Windows install tree holds $(list_tree "$windows" | xargs), not $expected"
cpack --config build/windows/CPackConfig.cmake -B "$scratch/zip" >/dev/null
top=Kestrune64-$version-win64
[ "$(unzip -Z1 "$scratch/zip/$top.zip" | grep -v '/$' | sed "s|^$top/||" | LC_ALL=C sort)" = "$(list_tree "$windows")" ] ||
  fail "$top.zip does not hold the Windows install tree"
cp examples/readme_snippet.cpp "$scratch/"
x86_64-w64-mingw32-gcc -c "$windows/include/kestrune_i.c" -o "$scratch/kestrune_i.o"
x86_64-w64-mingw32-g++ -std=c++17 -I"$windows/include" "$scratch/readme_snippet.cpp" "$scratch/kestrune_i.o" \
  -o "$scratch/readme_snippet.exe" -lole32 -loleaut32
echo "check-install: ok"
