# FindEpoxy: libepoxy, the OpenGL function loader, as the imported target Epoxy::Epoxy (headers read
# <epoxy/gl.h>). libepoxy ships no CMake package; the plain search covers Debian, Fedora, Arch, Homebrew
# and vcpkg, with pkg-config's answer as a hint. Sets Epoxy_FOUND and Epoxy_VERSION.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(PC_EPOXY QUIET epoxy)
endif()
find_path(EPOXY_INCLUDE_DIR epoxy/gl.h HINTS ${PC_EPOXY_INCLUDE_DIRS})
find_library(EPOXY_LIBRARY NAMES epoxy epoxy-0 HINTS ${PC_EPOXY_LIBRARY_DIRS})
set(Epoxy_VERSION "${PC_EPOXY_VERSION}")

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Epoxy REQUIRED_VARS EPOXY_LIBRARY EPOXY_INCLUDE_DIR VERSION_VAR Epoxy_VERSION)
if(Epoxy_FOUND AND NOT TARGET Epoxy::Epoxy)
  add_library(Epoxy::Epoxy UNKNOWN IMPORTED)
  set_target_properties(Epoxy::Epoxy PROPERTIES IMPORTED_LOCATION "${EPOXY_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${EPOXY_INCLUDE_DIR}")
endif()
mark_as_advanced(EPOXY_INCLUDE_DIR EPOXY_LIBRARY)
