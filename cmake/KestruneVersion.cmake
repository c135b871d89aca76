# The version lives in one place, project(VERSION) in CMakeLists.txt. From
# there: PROJECT_VERSION for CMake code (packages, the CMake package,
# pkg-config, the tool's --version), KESTRUNE_VERSION_QUAD (four parts, for
# Windows manifests and installers), and the header kestrune_version.h
# (target kestrune_version) for sources such as the version resource.
set(KESTRUNE_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kestrune_version.h.in ${CMAKE_BINARY_DIR}/generated/kestrune_version.h @ONLY)
add_library(kestrune_version INTERFACE)
target_include_directories(kestrune_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
