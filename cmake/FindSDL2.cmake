# FindSDL2: SDL 2 as the imported target SDL2::SDL2, whose include path holds SDL.h itself.
# SDL's own CMake package comes first (Debian, Fedora, Arch, Homebrew, vcpkg and the Windows
# development kits ship one); pkg-config and then a plain search of the usual folders cover the rest.
# Sets SDL2_FOUND and SDL2_VERSION.
find_package(SDL2 CONFIG QUIET)
if(TARGET SDL2::SDL2)
  include(FindPackageHandleStandardArgs)
  find_package_handle_standard_args(SDL2 CONFIG_MODE)
  return()
endif()

find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(PC_SDL2 QUIET sdl2)
endif()
find_path(SDL2_INCLUDE_DIR SDL.h HINTS ${PC_SDL2_INCLUDE_DIRS} PATH_SUFFIXES SDL2)
find_library(SDL2_LIBRARY NAMES SDL2 SDL2-2.0 HINTS ${PC_SDL2_LIBRARY_DIRS})
if(SDL2_INCLUDE_DIR AND EXISTS "${SDL2_INCLUDE_DIR}/SDL_version.h")
  file(STRINGS "${SDL2_INCLUDE_DIR}/SDL_version.h" _sdl2_lines REGEX "#define SDL_(MAJOR_VERSION|MINOR_VERSION|PATCHLEVEL) +[0-9]+")
  string(REGEX REPLACE ".*SDL_MAJOR_VERSION +([0-9]+).*" "\\1" _sdl2_major "${_sdl2_lines}")
  string(REGEX REPLACE ".*SDL_MINOR_VERSION +([0-9]+).*" "\\1" _sdl2_minor "${_sdl2_lines}")
  string(REGEX REPLACE ".*SDL_PATCHLEVEL +([0-9]+).*" "\\1" _sdl2_patch "${_sdl2_lines}")
  set(SDL2_VERSION "${_sdl2_major}.${_sdl2_minor}.${_sdl2_patch}")
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(SDL2 REQUIRED_VARS SDL2_LIBRARY SDL2_INCLUDE_DIR VERSION_VAR SDL2_VERSION)
if(SDL2_FOUND AND NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 UNKNOWN IMPORTED)
  set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION "${SDL2_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${SDL2_INCLUDE_DIR}" INTERFACE_COMPILE_OPTIONS "${PC_SDL2_CFLAGS_OTHER}")
endif()
mark_as_advanced(SDL2_INCLUDE_DIR SDL2_LIBRARY)
