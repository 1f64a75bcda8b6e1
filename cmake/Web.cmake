# The web build (Emscripten): the same targets as the desktop's Dependencies.cmake, made from libraries
# that scripts/web compiles from Debian's source packages (PG_WEB_* point at them) and from the
# header-only packages of the host. The page itself (parking-game-web) is declared in web/CMakeLists.txt.
foreach(var PG_WEB_SDL2 PG_WEB_BULLET PG_WEB_SQLITE PG_WEB_PUGIXML PG_WEB_SPDLOG PG_WEB_FMT PG_WEB_PNG PG_WEB_JPEG
            PG_WEB_ZLIB)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set: build the web version with scripts/web")
  endif()
endforeach()

# Header-only libraries of the host, seen through their own folders only (never all of /usr/include,
# whose C library headers are not the web's).
set(PG_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${PG_WEB_HEADERS})
foreach(dir nlohmann CLI glm)
  if(NOT EXISTS ${PG_WEB_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${PG_WEB_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()

function(pg_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
endfunction()

pg_web_interface(Threads::Threads)  # nothing runs on another thread on the web
pg_web_interface(nlohmann_json::nlohmann_json)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${PG_WEB_HEADERS})
pg_web_interface(CLI11::CLI11)
target_include_directories(CLI11::CLI11 INTERFACE ${PG_WEB_HEADERS})
pg_web_interface(glm::glm)
target_include_directories(glm::glm INTERFACE ${PG_WEB_HEADERS})
# The web's GL is WebGL 2 through <GLES3/gl3.h>: no loader.
pg_web_interface(Epoxy::Epoxy)

# spdlog and fmt header-only.
pg_web_interface(spdlog::spdlog)
target_include_directories(spdlog::spdlog INTERFACE ${PG_WEB_SPDLOG}/include ${PG_WEB_FMT}/include)
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)

pg_web_interface(SDL2::SDL2)
target_include_directories(SDL2::SDL2 INTERFACE ${PG_WEB_SDL2}/include/SDL2)
target_link_libraries(SDL2::SDL2 INTERFACE ${PG_WEB_SDL2}/lib/libSDL2.a)

pg_web_interface(Bullet::Bullet)
target_include_directories(Bullet::Bullet INTERFACE ${PG_WEB_BULLET}/include/bullet)
target_link_libraries(Bullet::Bullet INTERFACE ${PG_WEB_BULLET}/lib/libBulletDynamics.a
                                               ${PG_WEB_BULLET}/lib/libBulletCollision.a
                                               ${PG_WEB_BULLET}/lib/libLinearMath.a)

pg_web_interface(ZLIB::ZLIB)
target_include_directories(ZLIB::ZLIB INTERFACE ${PG_WEB_ZLIB}/include)
target_link_libraries(ZLIB::ZLIB INTERFACE ${PG_WEB_ZLIB}/lib/libz.a)
pg_web_interface(PNG::PNG)
target_include_directories(PNG::PNG INTERFACE ${PG_WEB_PNG}/include)
target_link_libraries(PNG::PNG INTERFACE ${PG_WEB_PNG}/lib/libpng16.a ZLIB::ZLIB)
pg_web_interface(JPEG::JPEG)
target_include_directories(JPEG::JPEG INTERFACE ${PG_WEB_JPEG}/include)
target_link_libraries(JPEG::JPEG INTERFACE ${PG_WEB_JPEG}/lib/libjpeg.a)

pg_web_interface(SQLite::SQLite3)
target_include_directories(SQLite::SQLite3 INTERFACE ${PG_WEB_SQLITE}/include)
target_link_libraries(SQLite::SQLite3 INTERFACE ${PG_WEB_SQLITE}/lib/libsqlite3.a)

# Small libraries compiled here from their unpacked sources.
add_library(pg_web_pugixml STATIC ${PG_WEB_PUGIXML}/src/pugixml.cpp)
target_include_directories(pg_web_pugixml SYSTEM PUBLIC ${PG_WEB_PUGIXML}/src)
add_library(pugixml::pugixml ALIAS pg_web_pugixml)


# Every C++ file sees the toolchain's stand-ins first; exceptions are WebAssembly's own (the game catches
# them: JSON, log files).
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/web-compat/pg_web_compat.hpp>"
                    -fwasm-exceptions
                    # <coroutine> is a stand-in over libc++ 14's experimental coroutines (web-compat/).
                    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-isystem ${CMAKE_CURRENT_LIST_DIR}/web-compat/include>"
                    $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
# After the house warnings (-Wpedantic would turn them back on): EM_ASM's JavaScript names its arguments
# $0, $1, ...; and clang's check of unused lambda captures, which the desktop's g++ does not make.
target_compile_options(pg_warnings INTERFACE -Wno-dollar-in-identifier-extension
                                             -Wno-gnu-zero-variadic-macro-arguments -Wno-unused-lambda-capture)
add_link_options(-fwasm-exceptions)
# ImGui (third_party/) and its GL backend speak OpenGL ES 3 (WebGL 2).
add_compile_definitions(IMGUI_IMPL_OPENGL_ES3)
