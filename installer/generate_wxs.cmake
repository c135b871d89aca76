# Writes the wixl source of the per-machine MSI: the DLL, kestrune.exe and
# the type library in one folder under Program Files, and the COM
# registration as registry rows: the rows of the classes' registry scripts
# and those RegisterTypeLib writes, with the installed DLL for %MODULE%.
# Nothing registers itself at install time.
# Usage: cmake -DIDL=... -DSCRIPTS=a.rgs;b.rgs -DVERSION=1.0.0 -DARCHITECTURE=x64|x86
#        -DDLL=Kestrune64.dll -DOUTPUT=... -P generate_wxs.cmake
# wixl then runs in the folder that holds the DLL, kestrune.exe and kestrune.tlb.
include(${CMAKE_CURRENT_LIST_DIR}/registration_data.cmake)
if(ARCHITECTURE STREQUAL "x64")
  set(platform win64)
  set(program_files ProgramFiles64Folder)
  set(win64 yes)
else()
  set(platform win32)
  set(program_files ProgramFilesFolder)
  set(win64 no)
endif()
kestrune_read_registration("${IDL}" "${SCRIPTS}" R)
kestrune_type_library_rows(R ${platform})

# Identifiers that stay the same for the same version and architecture:
# the upgrade code for every version, the product code per version, the
# components' for good. (wixl makes the package code itself.)
set(namespace 5A0D4F62-38E1-4B0B-9D7C-1E0B2F6B8C41)
macro(stable_guid out name)
  string(UUID ${out} NAMESPACE ${namespace} NAME "${name}" TYPE SHA1 UPPER)
endmacro()
stable_guid(upgrade_code "upgrade ${ARCHITECTURE}")
stable_guid(product_code "product ${ARCHITECTURE} ${VERSION}")
stable_guid(module_guid "component module ${ARCHITECTURE}")
stable_guid(tool_guid "component tool ${ARCHITECTURE}")
stable_guid(library_guid "component type library ${ARCHITECTURE}")

set(rows "")
foreach(row IN LISTS R_VALUES)
  if(NOT row MATCHES "^([^|]*)\\|([^|]*)\\|(.*)$")
    message(FATAL_ERROR "malformed row ${row}")
  endif()
  set(key "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  set(data "${CMAKE_MATCH_3}")
  string(REPLACE "%MODULE_FOLDER%" "[INSTALLDIR]" data "${data}")
  string(REPLACE "%MODULE%" "[#ModuleFile]" data "${data}")
  set(name_attribute "")
  if(NOT name STREQUAL "")
    set(name_attribute " Name=\"${name}\"")
  endif()
  string(APPEND rows "          <RegistryValue Root=\"HKCR\" Key=\"${key}\"${name_attribute} Type=\"string\" Value=\"${data}\"/>\n")
endforeach()

file(WRITE "${OUTPUT}" "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <Product Id=\"${product_code}\" Name=\"Kestrune64\" Language=\"1033\" Version=\"${VERSION}\"
           Manufacturer=\"Kestrune Project\" UpgradeCode=\"${upgrade_code}\">
    <Package InstallerVersion=\"200\" Compressed=\"yes\" InstallScope=\"perMachine\"
             Description=\"Kestrune64 ${VERSION} (${ARCHITECTURE})\"/>
    <MajorUpgrade DowngradeErrorMessage=\"A later version of Kestrune64 is already installed.\"/>
    <Media Id=\"1\" Cabinet=\"kestrune.cab\" EmbedCab=\"yes\"/>
    <Directory Id=\"TARGETDIR\" Name=\"SourceDir\">
      <Directory Id=\"${program_files}\">
        <Directory Id=\"INSTALLDIR\" Name=\"Kestrune64\">
          <Component Id=\"Module\" Guid=\"${module_guid}\" Win64=\"${win64}\">
            <File Id=\"ModuleFile\" Name=\"${DLL}\" Source=\"${DLL}\" KeyPath=\"yes\"/>
${rows}          </Component>
          <Component Id=\"Tool\" Guid=\"${tool_guid}\" Win64=\"${win64}\">
            <File Id=\"ToolFile\" Name=\"kestrune.exe\" Source=\"kestrune.exe\" KeyPath=\"yes\"/>
          </Component>
          <Component Id=\"TypeLibrary\" Guid=\"${library_guid}\" Win64=\"${win64}\">
            <File Id=\"TypeLibraryFile\" Name=\"kestrune.tlb\" Source=\"kestrune.tlb\" KeyPath=\"yes\"/>
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id=\"Complete\" Level=\"1\">
      <ComponentRef Id=\"Module\"/>
      <ComponentRef Id=\"Tool\"/>
      <ComponentRef Id=\"TypeLibrary\"/>
    </Feature>
  </Product>
</Wix>
")
