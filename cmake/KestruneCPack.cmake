# Packages of the install tree: on Linux Debian packages split as Debian
# splits a library (libkestrune64-1, libkestrune64-dev, and kestrune for the
# tool), made from the deb preset's build (KESTRUNE_DEBIAN_PACKAGES); on
# Windows one .zip of the SDK.
set(CPACK_PACKAGE_NAME Kestrune64)
set(CPACK_PACKAGE_VENDOR "Kestrune64 developers")
set(CPACK_PACKAGE_CONTACT "Kestrune64 developers <kestrune64@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  math(EXPR bits "${CMAKE_SIZEOF_VOID_P} * 8")
  set(CPACK_PACKAGE_FILE_NAME Kestrune64-${PROJECT_VERSION}-win${bits})
elseif(KESTRUNE_DEBIAN_PACKAGES)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL runtime development tool)
  include(${CMAKE_CURRENT_LIST_DIR}/KestrunePythonPackage.cmake)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libkestrune64-${PROJECT_VERSION_MAJOR})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkestrune64-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_TOOL_PACKAGE_NAME kestrune)
  set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
  include(packaging/debian/debian_packages.cmake)
else()
  return()
endif()

include(CPack)

cpack_add_component(runtime DISPLAY_NAME "Library"
  DESCRIPTION "Vornal XML <-> WBXML conversion library (IKestrune)
The IKestrune component as a shared library, with the automation functions
(BSTR, VARIANT, SAFEARRAY, task allocator) its callers use.")
cpack_add_component(development DISPLAY_NAME "Development files" DEPENDS runtime
  DESCRIPTION "Vornal XML <-> WBXML conversion library (development files)
The header kestrune.h, the IDL, the CMake package Kestrune64 and the
pkg-config file kestrune64.")
cpack_add_component(tool DISPLAY_NAME "kestrune"
  DESCRIPTION "Vornal XML <-> WBXML conversion from the shell
kestrune converts Vornal documents between XML and WBXML, builds request
packages, reads status replies and lists streams token by token.")
