# Writes the keys registration creates below the classes root and removes
# whole, one a line: the classes' and ProgIDs' from the registry scripts,
# the type library's and the interfaces'.
# Usage: cmake -DIDL=... -DSCRIPTS=a.rgs;b.rgs -DOUTPUT=... -P list_keys.cmake
include(${CMAKE_CURRENT_LIST_DIR}/registration_data.cmake)
kestrune_read_registration("${IDL}" "${SCRIPTS}" R)
kestrune_type_library_rows(R any)
list(JOIN R_REMOVED "\n" keys)
file(WRITE "${OUTPUT}" "${keys}\n")
