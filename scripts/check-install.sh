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

# The version, from the one place it is set; every check below expects it.
version=$(sed -n 's/^project(Kestrune64 VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "CMakeLists.txt sets no version"

# The functions and identifiers the library exports, with the Windows names.
exports="CLSID_Kestrune CoTaskMemAlloc CoTaskMemFree CoTaskMemRealloc DllCanUnloadNow DllGetClassObject
IID_IClassFactory IID_IKestrune IID_IUnknown LIBID_KESTRUNELib SafeArrayAccessData SafeArrayCreate SafeArrayCreateVector SafeArrayDestroy SafeArrayGetDim
SafeArrayGetElemsize SafeArrayGetLBound SafeArrayGetUBound SafeArrayGetVartype SafeArrayLock
SafeArrayRedim SafeArrayUnaccessData SafeArrayUnlock SysAllocString SysAllocStringLen
SysFreeString SysStringByteLen SysStringLen VariantClear VariantInit
kestrune_decode kestrune_encode kestrune_execute_package kestrune_free kestrune_get_status_package
kestrune_last_failure kestrune_read_status kestrune_request_data_package kestrune_result_text
kestrune_session_create kestrune_session_destroy kestrune_set_version kestrune_supply_data_package"

# What the C consumers compile with, on both targets.
c_warnings="-Wall -Wextra -Wconversion -Wsign-conversion -Wshadow -Werror"

# The files below PREFIX, one relative path a line, sorted.
list_tree() {
  (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
}

# The library, header, package files and tool under PREFIX, with the
# libraries in PREFIX/LIBDIR.
check_linux_tree() {
  local prefix=$1 libdir=$2 path
  for path in $libdir/libkestrune64.so.$version include/kestrune.h include/kestrune64/automation.h \
    include/kestrune64/com.h $libdir/cmake/Kestrune64/Kestrune64Config.cmake \
    $libdir/cmake/Kestrune64/Kestrune64ConfigVersion.cmake $libdir/pkgconfig/kestrune64.pc \
    share/kestrune/kestrune.idl share/man/man1/kestrune.1.gz share/bash-completion/completions/kestrune bin/kestrune include/kestrune/kestrune_c.h \
    lib/python3/dist-packages/kestrune/__init__.py lib/python3/dist-packages/kestrune/py.typed; do
    [ -f "$prefix/$path" ] || fail "$prefix: no $path"
  done
  local lib=$prefix/$libdir
  [ "$(readlink "$lib/libkestrune64.so")" = libkestrune64.so.1 ] || fail "$lib: libkestrune64.so is not a link to libkestrune64.so.1"
  [ "$(readlink "$lib/libkestrune64.so.1")" = libkestrune64.so.$version ] || fail "$lib: libkestrune64.so.1 is not a link to libkestrune64.so.$version"
  readelf -d "$lib/libkestrune64.so.$version" | grep -q 'Library soname: \[libkestrune64.so.1\]' ||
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

# The consumer programs, C++ and C, built from a copy outside the tree
# through find_package (CMAKE_PREFIX_PATH) and through pkg-config, and run.
check_consumer() {
  local prefix=$1 libdir=$2 name=$3 build=$scratch/consumer-$3
  shift 3
  mkdir -p "$build"
  cp tests/consumer/CMakeLists.txt tests/consumer/consumer.cpp tests/consumer/consumer_case.h \
    tests/consumer/consumer.c tests/consumer/consumer_linux.c tests/consumer/consumer_module.h "$build/"
  cmake -S "$build" -B "$build/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build/cmake" >/dev/null
  "$build/cmake/consumer"
  "$build/cmake/consumer_c"
  # The pkg-config line, with the environment the caller gives (a sysroot for
  # the unpacked packages).
  local flags
  flags=$(env "$@" pkg-config --cflags --libs kestrune64)
  g++ -std=c++17 -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow -Werror "$build/consumer.cpp" -o "$build/consumer-pc" $flags -Wl,-rpath,"$prefix/$libdir"
  "$build/consumer-pc"
  gcc -std=c99 -pedantic $c_warnings "$build/consumer.c" "$build/consumer_linux.c" -o "$build/consumer-c-pc" $flags -Wl,-rpath,"$prefix/$libdir"
  "$build/consumer-c-pc"
  echo "check-install: consumers on $name: g++ -std=c++17 consumer.cpp $flags; gcc -std=c99 -pedantic consumer.c consumer_linux.c $flags"
  # The C API's test as a C program of the tree's user.
  cp tests/c_api/c_api_test.c "$build/"
  gcc -std=c99 -Wall -Wextra -pedantic -Werror "$build/c_api_test.c" -o "$build/c_api_test" $flags -Wl,-rpath,"$prefix/$libdir"
  "$build/c_api_test" >/dev/null
}

# The Python package of PREFIX's tree runs the README's example, with the
# library of that tree on the loader's path.
check_python() {
  local prefix=$1 libdir=$2
  PYTHONPATH="$prefix/lib/python3/dist-packages" LD_LIBRARY_PATH="$prefix/$libdir" PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/python/test_readme_example.py >/dev/null ||
    fail "$prefix: the Python package does not run the README's example"
  PYTHONPATH="$prefix/lib/python3/dist-packages" LD_LIBRARY_PATH="$prefix/$libdir" /usr/bin/python3 -c \
    "import kestrune, sys; sys.exit(not kestrune.__file__.startswith('$prefix/'))" ||
    fail "$prefix: python3 imported kestrune from elsewhere"
}

# Linux: the install tree.
linux=$scratch/linux
cmake --install build/linux --prefix "$linux" >/dev/null
check_linux_tree "$linux" lib
[ "$(PKG_CONFIG_LIBDIR="$linux/lib/pkgconfig" pkg-config --modversion kestrune64)" = "$version" ] ||
  fail "pkg-config does not give version $version"
grep -qF "set(PACKAGE_VERSION \"$version\")" "$linux/lib/cmake/Kestrune64/Kestrune64ConfigVersion.cmake" ||
  fail "the CMake package does not have version $version"
check_tool "$linux" "$version"
check_consumer "$linux" lib "the install tree" PKG_CONFIG_LIBDIR="$linux/lib/pkgconfig"
check_python "$linux" lib

# Python: the package from the tree into a fresh virtual environment with
# Debian's pip and setuptools (nothing fetched), from a copy so that the
# build leaves nothing in the tree; the README's example runs with it.
cp -r bindings/python "$scratch/python-source"
/usr/bin/python3 -m venv --system-site-packages "$scratch/venv"
"$scratch/venv/bin/pip" install -q --no-index --no-build-isolation "$scratch/python-source" >/dev/null
LD_LIBRARY_PATH="$linux/lib" "$scratch/venv/bin/python" examples/readme_example.py >"$scratch/example.out"
LD_LIBRARY_PATH="$linux/lib" "$scratch/venv/bin/python" -c \
  "import kestrune, sys; sys.exit(not kestrune.__file__.startswith('$scratch/venv/'))" ||
  fail "the virtual environment does not import its own kestrune"
[ "$(head -1 "$scratch/example.out")" = "02 81 0f 6a 00 4b 53 1e 01 01" ] || fail "the README's example printed $(cat "$scratch/example.out")"
echo "check-install: python: pip install --no-build-isolation into a fresh venv, README example ok"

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
for package in libkestrune64-1 libkestrune64-dev kestrune python3-kestrune64; do
  deb=$(ls "$scratch/debs/${package}_${version}"*_*.deb 2>/dev/null) || fail "cpack made no $package package"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the $package package does not have version $version"
  dpkg-deb -x "$deb" "$root"
  for path in copyright changelog.gz; do
    [ -f "$root/usr/share/doc/$package/$path" ] || fail "the $package package holds no $path"
  done
done
dpkg-deb -f "$scratch"/debs/kestrune_*.deb Depends | grep -q "libkestrune64-1 (>= $version)" ||
  fail "the kestrune package does not depend on libkestrune64-1 >= $version"
dpkg-deb -f "$scratch"/debs/libkestrune64-dev_*.deb Depends | grep -q "libkestrune64-1 (= $version)" ||
  fail "the libkestrune64-dev package does not depend on libkestrune64-1 $version"
dpkg-deb -f "$scratch"/debs/python3-kestrune64_*.deb Depends | grep -q "libkestrune64-1 (= $version)" ||
  fail "the python3-kestrune64 package does not depend on libkestrune64-1 $version"
[ "$(dpkg-deb -f "$scratch"/debs/python3-kestrune64_*.deb Architecture)" = all ] ||
  fail "the python3-kestrune64 package is not of architecture all"
[ "$(list_tree "$root/usr" | grep -v '^share/doc/' | sed "s|^$multiarch/|lib/|" | LC_ALL=C sort)" = "$(list_tree "$linux")" ] ||
  fail "the packages do not hold the install tree"
check_linux_tree "$root/usr" "$multiarch"
check_hardened "$root/usr/$multiarch/libkestrune64.so.$version"
check_hardened "$root/usr/bin/kestrune"
check_tool "$root/usr" "$version"
check_consumer "$root/usr" "$multiarch" "the packages" PKG_CONFIG_LIBDIR="$root/usr/$multiarch/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$root"
check_python "$root/usr" "$multiarch"

# Windows: the SDK folder, its .zip, the MSI, and a client compiled against
# the SDK alone; for 64- and 32-bit Windows.
check_windows() {
  local build=$1 bits=$2 cross=$3 msi_architecture=$4
  local windows=$scratch/windows$bits dll=Kestrune$bits.dll binary file
  cmake --install "$build" --prefix "$windows" >/dev/null
  local expected="bin/kestrune.exe bin/$dll bin/Kestrune$bits.sxs.manifest debug/kestrune.exe.debug
debug/$dll.debug include/kestrune.h include/kestrune_i.c include/kestrune/kestrune_c.h lib/lib$dll.a
lib/kestrune.tlb share/kestrune/kestrune.idl"
  [ "$(list_tree "$windows" | xargs)" = "$(echo $expected | tr ' ' '\n' | LC_ALL=C sort | xargs)" ] ||
    fail "the Windows install tree holds $(list_tree "$windows" | xargs), not $expected"
  local resources
  resources=$("$cross-windres" -i "$windows/bin/$dll" -O rc)
  grep -qF "FILEVERSION ${version//./, }, 0" <<<"$resources" && grep -qF "\"FileVersion\", \"$version.0\"" <<<"$resources" ||
    fail "$dll's version resource does not name $version"
  # Each binary stripped, linked to its debug information, which debug/ holds.
  for binary in "$dll" kestrune.exe; do
    ! "$cross-objdump" -h "$windows/bin/$binary" | grep -q '\.debug_' || fail "bin/$binary is not stripped"
    "$cross-objcopy" --dump-section .gnu_debuglink="$scratch/link" "$windows/bin/$binary" "$scratch/copy" ||
      fail "bin/$binary has no debug link"
    [ "$(head -c $((${#binary} + 6)) "$scratch/link")" = "$binary.debug" ] || fail "bin/$binary links to no $binary.debug"
    "$cross-objdump" -h "$windows/debug/$binary.debug" | grep -q '\.debug_info' ||
      fail "debug/$binary.debug holds no debug information"
  done
  cpack --config "$build/CPackConfig.cmake" -B "$scratch/zip$bits" >/dev/null
  local top=Kestrune64-$version-win$bits
  [ "$(unzip -Z1 "$scratch/zip$bits/$top.zip" | grep -v '/$' | sed "s|^$top/||" | LC_ALL=C sort)" = "$(list_tree "$windows")" ] ||
    fail "$top.zip does not hold the Windows install tree"
  # The MSI installs the SDK's very files (msiextract puts them in a
  # folder named after the MSI's Program Files folder).
  msiextract -C "$scratch/msi$bits" "$build/installer/Kestrune64-$version-$msi_architecture.msi" >/dev/null
  for file in "bin/$dll" bin/kestrune.exe lib/kestrune.tlb; do
    cmp -s "$windows/$file" "$(find "$scratch/msi$bits" -name "$(basename "$file")")" ||
      fail "the $msi_architecture MSI's $(basename "$file") is not the SDK's"
  done
  cp examples/readme_snippet.cpp "$scratch/"
  "$cross-gcc" -c "$windows/include/kestrune_i.c" -o "$scratch/kestrune_i.o"
  "$cross-g++" -std=c++17 -I"$windows/include" "$scratch/readme_snippet.cpp" "$scratch/kestrune_i.o" \
    -o "$scratch/readme_snippet.exe" -lole32 -loleaut32
  # The C API's test compiled as C99 against the SDK folder alone.
  cp tests/c_api/c_api_test.c "$scratch/"
  "$cross-gcc" -std=c99 -Wall -Wextra -pedantic -Werror -I"$windows/include" "$scratch/c_api_test.c" \
    -o "$scratch/c_api_test.exe" -L"$windows/lib" -lKestrune$bits

  # The C consumer compiled against the SDK folder alone, run under Wine
  # with the SDK's DLL registered in the build's prefix.
  local c_consumer=$scratch/consumer-c-win$bits
  mkdir -p "$c_consumer"
  cp tests/consumer/consumer.c tests/consumer/consumer_win.c tests/consumer/consumer_case.h tests/consumer/consumer_module.h "$c_consumer/"
  "$cross-gcc" -std=c99 -pedantic $c_warnings -I"$windows/include" "$c_consumer/consumer.c" "$c_consumer/consumer_win.c" \
    "$windows/include/kestrune_i.c" -o "$c_consumer/consumer.exe" -lole32 -loleaut32 -luuid
  tests/wine/session.sh start "$build"
  trap 'tests/wine/session.sh stop "$build"; rm -rf "$scratch"' EXIT
  wine_run() {
    env WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all tests/wine/run.sh "$@"
  }
  local sdk_dll="Z:${windows//\//\\}\\bin\\$dll"
  wine_run regsvr32 /s "$sdk_dll" || fail "regsvr32 $sdk_dll failed"
  wine_run "$c_consumer/consumer.exe" || fail "the C consumer failed against the SDK folder"
  wine_run regsvr32 /u /s "$sdk_dll" || fail "regsvr32 /u $sdk_dll failed"
  tests/wine/session.sh stop "$build"
  trap 'rm -rf "$scratch"' EXIT
  echo "check-install: consumer on the $bits-bit SDK folder: $cross-gcc -std=c99 -pedantic consumer.c consumer_win.c kestrune_i.c -lole32 -loleaut32 -luuid, run under Wine"
}
check_windows build/windows 64 x86_64-w64-mingw32 x64
check_windows build/windows32 32 i686-w64-mingw32 x86
echo "check-install: ok"
