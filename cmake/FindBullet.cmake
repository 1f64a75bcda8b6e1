# FindBullet: the Bullet physics libraries the game uses (dynamics, collision, linear maths) as the
# imported target Bullet::Bullet, whose include path holds btBulletDynamicsCommon.h. Bullet's own
# CMake package sets only relative variables, so the headers and libraries are searched for directly
# (under bullet/ on Debian, Fedora, Arch and Homebrew), with pkg-config's answer as a hint.
# Sets Bullet_FOUND, BULLET_INCLUDE_DIRS, BULLET_LIBRARIES and Bullet_VERSION.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(PC_BULLET QUIET bullet)
endif()
find_path(BULLET_INCLUDE_DIR btBulletDynamicsCommon.h HINTS ${PC_BULLET_INCLUDE_DIRS} PATH_SUFFIXES bullet)

set(_bullet_components BulletDynamics BulletCollision LinearMath)
set(BULLET_LIBRARIES)
set(_bullet_missing)
foreach(c IN LISTS _bullet_components)
  find_library(BULLET_${c}_LIBRARY NAMES ${c} ${c}_Debug HINTS ${PC_BULLET_LIBRARY_DIRS})
  mark_as_advanced(BULLET_${c}_LIBRARY)
  if(BULLET_${c}_LIBRARY)
    list(APPEND BULLET_LIBRARIES "${BULLET_${c}_LIBRARY}")
  else()
    list(APPEND _bullet_missing ${c})
  endif()
endforeach()
set(Bullet_VERSION "${PC_BULLET_VERSION}")

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Bullet REQUIRED_VARS BULLET_INCLUDE_DIR BULLET_LIBRARIES VERSION_VAR Bullet_VERSION
  REASON_FAILURE_MESSAGE "missing libraries: ${_bullet_missing}")
if(_bullet_missing)
  set(Bullet_FOUND FALSE)
endif()
if(Bullet_FOUND AND NOT TARGET Bullet::Bullet)
  set(BULLET_INCLUDE_DIRS "${BULLET_INCLUDE_DIR}")
  add_library(Bullet::Bullet INTERFACE IMPORTED)
  # Dynamics needs collision, which needs linear maths: the list is in link order.
  set_target_properties(Bullet::Bullet PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${BULLET_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${BULLET_LIBRARIES}" INTERFACE_COMPILE_OPTIONS "${PC_BULLET_CFLAGS_OTHER}")
endif()
mark_as_advanced(BULLET_INCLUDE_DIR)
