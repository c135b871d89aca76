# Run by cpack before it packages: the time stamp of the packages' files, and
# the Depends of the library and tool packages, from dpkg-shlibdeps on the
# built files, with our shlibs file saying which package provides
# libkestrune64.so.1.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
include(${CPACK_KESTRUNE_ELF_FILES})
# The files in the packages carry the time of the changelog's latest entry,
# as Debian's own builds do, so that every build gives the same packages.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND dpkg-parsechangelog -l ${CPACK_KESTRUNE_CHANGELOG} -STimestamp
    OUTPUT_VARIABLE timestamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(ENV{SOURCE_DATE_EPOCH} ${timestamp})
endif()
# dpkg-shlibdeps reads debian/control and debian/shlibs.local below its working folder.
set(work ${CPACK_PACKAGE_DIRECTORY}/shlibdeps)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/debian)
file(WRITE ${work}/debian/control "")
file(COPY_FILE ${CPACK_KESTRUNE_SHLIBS} ${work}/debian/shlibs.local)

function(kestrune_shlibdeps out elf_file)
  get_filename_component(library_dir "${library}" DIRECTORY)
  execute_process(COMMAND dpkg-shlibdeps -O -l${library_dir} ${elf_file}
    WORKING_DIRECTORY ${work}
    OUTPUT_VARIABLE substvars ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT substvars MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps ${elf_file} failed: ${errors}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

kestrune_shlibdeps(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS ${library})
kestrune_shlibdeps(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS ${tool})
file(REMOVE_RECURSE ${work})
