# The Debian side of the packages, included by cmake/KestruneCPack.cmake once
# the components and their package names are set: every package's copyright
# file and changelog, the library's shlibs file and ldconfig trigger, and the
# Depends that cpack works out when it runs (depends.cmake).
set(debian_sources ${CMAKE_CURRENT_LIST_DIR})
set(debian_files ${CMAKE_BINARY_DIR}/packaging/debian)

# The changelog is written by hand; its latest entry names this version.
file(STRINGS ${debian_sources}/changelog latest_entry LIMIT_COUNT 1)
string(FIND "${latest_entry}" "kestrune64 (${PROJECT_VERSION}) " at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "packaging/debian/changelog: the latest entry is not version ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_sources}/changelog)
file(MAKE_DIRECTORY ${debian_files})
# -n: no name or time stamp in the gzip header, so the bytes are the same on every build.
execute_process(COMMAND gzip -9nc ${debian_sources}/changelog
  OUTPUT_FILE ${debian_files}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  install(FILES ${debian_sources}/copyright ${debian_files}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
          COMPONENT ${component})
endforeach()

# Programs built against this version run with any later one of the same
# SONAME, so they depend on the library package at >= this version.
set(library_package ${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME})
file(CONFIGURE OUTPUT ${debian_files}/shlibs
  CONTENT "libkestrune64 ${PROJECT_VERSION_MAJOR} ${library_package} (>= ${PROJECT_VERSION})\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${debian_files}/shlibs ${debian_sources}/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# CPack's own dependency scan would add ldconfig calls to the library's
# maintainer scripts (Debian wants the trigger above instead), so for the
# library and the tool cpack runs dpkg-shlibdeps itself, with the shlibs file.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_PROJECT_CONFIG_FILE ${debian_sources}/depends.cmake)
set(CPACK_KESTRUNE_SHLIBS ${debian_files}/shlibs)
set(CPACK_KESTRUNE_CHANGELOG ${debian_sources}/changelog)
set(CPACK_KESTRUNE_ELF_FILES ${debian_files}/elf_files.cmake)
file(GENERATE OUTPUT ${CPACK_KESTRUNE_ELF_FILES} CONTENT
  "set(library \"$<TARGET_FILE:kestrune64>\")\nset(tool \"$<TARGET_FILE:kestrune>\")\n")
set(CPACK_STRIP_FILES ON)
# The tool is linked with the run path it is installed with: rewriting the
# build folder's path at install time would leave that path's length in it.
set_target_properties(kestrune PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
