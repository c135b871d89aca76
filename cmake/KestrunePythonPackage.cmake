# The Debian package python3-kestrune64: the Python package kestrune (pure
# Python, for every architecture) over the library of libkestrune64-1.
# Included by KestruneCPack.cmake before CPack.
list(APPEND CPACK_COMPONENTS_ALL python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-kestrune64)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any")
set(CPACK_COMPONENT_PYTHON_DISPLAY_NAME "Python package kestrune")
set(CPACK_COMPONENT_PYTHON_DEPENDS runtime)
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "Vornal XML <-> WBXML conversion library (Python 3)
The Python package kestrune: sessions that convert Vornal documents between
XML and WBXML, build request packages and read status replies, through the
flat C API of libkestrune64.")
