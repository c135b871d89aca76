# Writes the Linux form of the interface header from kestrune.idl: IKestrune
# with the methods in IDL order over our IUnknown, and the identifiers.
# Usage: cmake -DIDL=kestrune.idl -DOUTPUT=kestrune.h [-DHEADER_DIR=DIR] -P generate_interface_header.cmake
# HEADER_DIR: the folder the header includes automation.h and com.h from:
# platform (the default) in the build tree, kestrune64 where it is installed.
if(NOT DEFINED HEADER_DIR)
  set(HEADER_DIR platform)
endif()
file(READ "${IDL}" idl)
string(REGEX REPLACE "//[^\n]*" "" idl "${idl}")
string(REGEX REPLACE "[ \t\r\n]+" " " idl "${idl}")

# The uuid in the attribute list right before "<kind> <name>", as an initializer.
function(guid_initializer kind name out)
  string(REGEX MATCH "uuid\\(([0-9A-Fa-f-]+)\\)[^]]*\\] ${kind} ${name}[ :{]" found "${idl}")
  if(NOT found)
    message(FATAL_ERROR "${IDL}: no uuid for ${kind} ${name}")
  endif()
  if(NOT CMAKE_MATCH_1 MATCHES "^([0-9A-Fa-f]+)-([0-9A-Fa-f]+)-([0-9A-Fa-f]+)-([0-9A-Fa-f]+)-([0-9A-Fa-f]+)$")
    message(FATAL_ERROR "${IDL}: malformed uuid for ${kind} ${name}")
  endif()
  set(first "0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_2}, 0x${CMAKE_MATCH_3}")
  string(REGEX REPLACE "(..)" "0x\\1, " bytes "${CMAKE_MATCH_4}${CMAKE_MATCH_5}")
  string(REGEX REPLACE ", $" "" bytes "${bytes}")
  set(${out} "{${first}, {${bytes}}}" PARENT_SCOPE)
endfunction()

guid_initializer(interface IKestrune iid)
guid_initializer(coclass Kestrune clsid)
guid_initializer(library KESTRUNELib libid)

string(REGEX MATCH "interface IKestrune : IUnknown {([^}]*)}" found "${idl}")
if(NOT found)
  message(FATAL_ERROR "${IDL}: no interface IKestrune : IUnknown")
endif()
string(REGEX REPLACE "\\[[^]]*\\]" "" body "${CMAKE_MATCH_1}")
string(REGEX REPLACE " *\\* *" "* " body "${body}")

set(methods "")
foreach(declaration IN LISTS body)
  string(STRIP "${declaration}" declaration)
  if(declaration STREQUAL "")
    continue()
  endif()
  if(NOT declaration MATCHES "^HRESULT ([A-Za-z_][A-Za-z0-9_]*) ?\\((.*)\\)$")
    message(FATAL_ERROR "${IDL}: cannot read method '${declaration}'")
  endif()
  set(method "${CMAKE_MATCH_1}")
  string(REGEX REPLACE " *, *" ", " parameters "${CMAKE_MATCH_2}")
  string(STRIP "${parameters}" parameters)
  string(APPEND methods "  virtual HRESULT STDMETHODCALLTYPE ${method}(${parameters}) = 0;\n")
endforeach()

file(WRITE "${OUTPUT}" "// Generated from kestrune.idl; do not edit.
#pragma once

#include \"${HEADER_DIR}/automation.h\"
#include \"${HEADER_DIR}/com.h\"

struct IKestrune : public IUnknown {
${methods}};

inline constexpr IID IID_IKestrune = ${iid};
inline constexpr CLSID CLSID_Kestrune = ${clsid};
inline constexpr GUID LIBID_KESTRUNELib = ${libid};
")
