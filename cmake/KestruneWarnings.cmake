# Warnings for the targets built from this source tree only: the third-party
# code some of them compile (GoogleTest from source on Windows) keeps its own.
option(KESTRUNE_WARNINGS_AS_ERRORS "Treat warnings in our own targets as errors" OFF)

set(KESTRUNE_WARNING_FLAGS -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow)

# Applies the warning flags to every compiled target defined in DIRECTORY
# and its subdirectories that lie inside the project's source tree.
function(kestrune_apply_warnings directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_compile_options(${target} PRIVATE ${KESTRUNE_WARNING_FLAGS})
      set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR ${KESTRUNE_WARNINGS_AS_ERRORS})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${subdirectory} NORMALIZE inside)
    if(inside)
      kestrune_apply_warnings(${subdirectory})
    endif()
  endforeach()
endfunction()
