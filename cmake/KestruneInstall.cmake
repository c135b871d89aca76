# What is installed besides the library and the headers: the kestrune tool,
# and on Linux the CMake package and the pkg-config file.

# On Windows installer/ installs the tool stripped.
if(TARGET kestrune AND NOT WIN32)
  install(TARGETS kestrune RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
  # The installed tool finds the installed library, wherever the tree is.
  file(RELATIVE_PATH bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(kestrune PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
endif()

if(WIN32)
  return()
endif()

include(CMakePackageConfigHelpers)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrune64)
install(EXPORT Kestrune64Targets NAMESPACE Kestrune64:: DESTINATION ${package_dir} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/Kestrune64Config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/Kestrune64Config.cmake
  INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/Kestrune64ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/Kestrune64Config.cmake ${CMAKE_CURRENT_BINARY_DIR}/Kestrune64ConfigVersion.cmake
        DESTINATION ${package_dir} COMPONENT development)

# kestrune64.pc names the prefix it is installed under (cmake --install
# --prefix, or the package's), so it is written when it is installed.
set(pc_file ${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/kestrune64.pc)
install(CODE "
  set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  get_filename_component(KESTRUNE_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/kestrune64.pc.in\" \"${pc_file}\" @ONLY)"
  COMPONENT development)
install(FILES ${pc_file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
