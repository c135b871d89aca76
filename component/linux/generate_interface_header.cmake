# Writes the Linux form of the interface header from kestrune.idl: IKestrune
# with the methods in IDL order over our IUnknown, for C++ and for C, and the
# identifiers' declarations; with IDENTIFIERS, also the file that defines them.
# Usage: cmake -DIDL=kestrune.idl -DOUTPUT=kestrune.h [-DHEADER_DIR=DIR] [-DIDENTIFIERS=kestrune_i.cpp]
#        -P generate_interface_header.cmake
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

set(cxx_methods "")
set(c_methods "")
set(c_macros "")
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
  # The parameter names, each the last word of its declaration.
  string(REGEX REPLACE "[^,]*[ *]([A-Za-z_][A-Za-z0-9_]*)(,|$)" "\\1\\2" names "${parameters}")
  string(REPLACE "," ", " names "${names}")
  string(APPEND cxx_methods "  virtual HRESULT STDMETHODCALLTYPE ${method}(${parameters}) = 0;\n")
  string(APPEND c_methods "  HRESULT(STDMETHODCALLTYPE* ${method})(IKestrune* This, ${parameters});\n")
  string(APPEND c_macros "#define IKestrune_${method}(This, ${names}) (This)->lpVtbl->${method}(This, ${names})\n")
endforeach()

file(WRITE "${OUTPUT}" "// Generated from kestrune.idl; do not edit.
// C++ reads IKestrune as a class over IUnknown, C in COM's C form: a struct
// whose lpVtbl points to the methods, IUnknown's first, each taking the
// interface pointer first (with COBJMACROS, IKestrune_METHOD(This, ...) calls
// one). The identifiers are data in libkestrune64.so.
#pragma once

#include \"${HEADER_DIR}/automation.h\"
#include \"${HEADER_DIR}/com.h\"

#ifdef __cplusplus
struct IKestrune : public IUnknown {
${cxx_methods}};
#else
typedef struct IKestrune IKestrune;
typedef struct IKestruneVtbl {
  HRESULT(STDMETHODCALLTYPE* QueryInterface)(IKestrune* This, REFIID riid, void** ppvObject);
  ULONG(STDMETHODCALLTYPE* AddRef)(IKestrune* This);
  ULONG(STDMETHODCALLTYPE* Release)(IKestrune* This);
${c_methods}} IKestruneVtbl;
struct IKestrune {
  const IKestruneVtbl* lpVtbl;
};

#ifdef COBJMACROS
#define IKestrune_QueryInterface(This, riid, ppvObject) (This)->lpVtbl->QueryInterface(This, riid, ppvObject)
#define IKestrune_AddRef(This) (This)->lpVtbl->AddRef(This)
#define IKestrune_Release(This) (This)->lpVtbl->Release(This)
${c_macros}#endif
#endif

EXTERN_C const IID IID_IKestrune;
EXTERN_C const CLSID CLSID_Kestrune;
EXTERN_C const GUID LIBID_KESTRUNELib;
")

if(DEFINED IDENTIFIERS)
  file(WRITE "${IDENTIFIERS}" "// Generated from kestrune.idl; do not edit.
#include \"kestrune.h\"

const IID IID_IKestrune = ${iid};
const CLSID CLSID_Kestrune = ${clsid};
const GUID LIBID_KESTRUNELib = ${libid};
")
endif()
