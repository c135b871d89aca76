#!/usr/bin/env bash
# Usage: msi_round.sh WINE MSI LATER_MSI KEYS DLL VIEW CLIENT VERSION, with
# WINEPREFIX set and nothing of ours installed or registered.
# WINE: the command that runs a Windows program; MSI and LATER_MSI: the
# build's MSI and one of a later version; KEYS: our keys below the classes
# root, one a line; DLL: the module the MSIs hold; VIEW: the registry view
# (64 or 32); CLIENT: the program with the ProgID and type library tests.
# Installs the MSI, compares the registry with what regsvr32 writes for the
# DLL at the same place, creates the classes and runs the installed tool;
# upgrades to the later version, refuses the earlier one over it, and
# uninstalls, leaving no file and no key of ours. The two registry listings
# are kept in the current folder.
set -euo pipefail
wine=$1 msi=$2 later_msi=$3 keys=$4 module=$5 view=$6 client=$7 version=$8
dll=$(basename "$module")

fail() {
  echo "msi_round: $*" >&2
  exit 1
}
dos() { echo "Z:${1//\//\\}"; }

if [ "$view" = 64 ]; then program_files="Program Files"; else program_files="Program Files (x86)"; fi
folder="$WINEPREFIX/drive_c/$program_files/Kestrune64"
installed="C:\\$program_files\\Kestrune64"
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# Our keys with everything below them, as a process of the view finds them
# and reg lists them (Wine's reg tells of a missing key on stdout, so only a
# found key's listing is kept). The 32-bit view shares ProgID keys with the
# 64-bit one: Wine's 32-bit regsvr32 writes them there, its msiexec into the
# 32-bit view, and a 32-bit client finds either, so a key the 32-bit view
# lacks is looked up in the 64-bit one. An MSI folder ends in a backslash,
# as HELPDIR does when the MSI writes it; RegisterTypeLib writes none: the
# one difference, dropped here.
our_keys() {
  local key listing found_view
  while read -r key; do
    for found_view in $view 64; do
      if listing=$("$wine" reg query "HKLM\\Software\\Classes\\$key" /s "/reg:$found_view" 2>/dev/null); then
        printf '%s\n' "$listing"
        break
      fi
    done
  done <"$keys" | tr -d '\r' | sed 's/\\$//'
}

# The DisplayVersion of each installed product named Kestrune64.
installed_versions() {
  "$wine" reg query "$uninstall" /s "/reg:$view" 2>/dev/null | tr -d '\r' |
    awk '/^HKEY/ {ours = 0} /DisplayName +REG_SZ +Kestrune64$/ {ours = 1} ours && /DisplayVersion/ {print $3}'
}

msiexec() {
  "$wine" msiexec "$@" /qn
}

[ -z "$(our_keys)" ] || fail "keys of ours are registered before the install"
[ ! -e "$folder" ] || fail "$folder exists before the install"

# What regsvr32 writes for the DLL where the MSI puts it.
mkdir -p "$folder"
cp "$module" "$folder/"
"$wine" regsvr32 /s "$installed\\$dll" || fail "regsvr32 of the DLL at $installed failed"
our_keys >registry-regsvr32.txt
"$wine" regsvr32 /s /u "$installed\\$dll" || fail "regsvr32 /u failed"
rm -rf "$folder"
[ -z "$(our_keys)" ] || fail "regsvr32 /u left keys of ours"

msiexec /i "$(dos "$msi")" || fail "msiexec /i $msi failed"
our_keys >registry-msi.txt
diff -u registry-regsvr32.txt registry-msi.txt || fail "the MSI's registry differs from regsvr32's"
[ "$(installed_versions)" = "$version" ] || fail "installed: '$(installed_versions)', not $version"
"$wine" "$client" --gtest_brief=1 --gtest_filter='CreationByProgId.*:RegisteredTypeLibrary.*:ScriptClass.*' ||
  fail "the classes or the type library do not work as installed"
"$wine" "$installed\\kestrune.exe" --version | grep -qF "$version" || fail "the installed kestrune.exe does not run"
xml='<Vornal><Execute><ListDataOwners/></Execute></Vornal>'
[ "$(printf '%s' "$xml" | "$wine" "$installed\\kestrune.exe" encode | "$wine" "$installed\\kestrune.exe" decode)" = "$xml" ] ||
  fail "the installed kestrune.exe does not convert"

# A later version upgrades in place; then the earlier one is refused and
# changes nothing.
later_version=$(basename "$later_msi" | sed 's/^Kestrune64-\([0-9.]*\)-.*/\1/')
msiexec /i "$(dos "$later_msi")" || fail "msiexec /i $later_msi failed"
[ "$(installed_versions)" = "$later_version" ] || fail "after the upgrade: '$(installed_versions)', not $later_version"
diff -u registry-regsvr32.txt <(our_keys) || fail "the upgrade's registry differs from regsvr32's"
if msiexec /i "$(dos "$msi")"; then fail "the earlier MSI installed over the later one"; fi
[ "$(installed_versions)" = "$later_version" ] || fail "after the refused downgrade: '$(installed_versions)'"
[ -f "$folder/$dll" ] && [ -f "$folder/kestrune.exe" ] && [ -f "$folder/kestrune.tlb" ] ||
  fail "files are missing after the refused downgrade"

msiexec /x "$(dos "$later_msi")" || fail "msiexec /x failed"
[ ! -e "$folder" ] || fail "$folder is left after the uninstall: $(ls -A "$folder")"
[ -z "$(our_keys)" ] || fail "keys of ours are left after the uninstall: $(our_keys)"
[ -z "$(installed_versions)" ] || fail "the product is still listed after the uninstall"
echo "msi_round: ok ($(grep -c . registry-msi.txt) registry lines the same as regsvr32's)"
