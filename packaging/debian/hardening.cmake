# Debian's hardening flags, as dpkg-buildflags gives them with every hardening
# feature on: stack protector, fortified functions, format checks, read-only
# relocations and immediate binding. The build type keeps its own
# optimisation and debug flags. File paths in the objects are written
# relative to the source folder, so the build folder's place leaves no trace.
set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
set(ENV{DEB_CPPFLAGS_MAINT_STRIP} "")
set(ENV{DEB_CXXFLAGS_MAINT_STRIP} "-g -O2")
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND dpkg-buildflags --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(debian_${kind} UNIX_COMMAND "${flags}")
endforeach()
add_compile_options(${debian_CPPFLAGS} ${debian_CXXFLAGS})
add_link_options(${debian_LDFLAGS})
