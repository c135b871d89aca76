# Run by cpack before it packages: the Depends of the library and tool
# packages, from dpkg-shlibdeps on the built files, with our shlibs file
# saying which package provides libkestrune64.so.1.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
include(${CPACK_KESTRUNE_ELF_FILES})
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
