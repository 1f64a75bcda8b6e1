# Every target of ours compiles with the same strict warnings; warnings are errors.
add_library(pg_warnings INTERFACE)
target_compile_options(pg_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports false positives inside libstdc++'s own string code at -O3 (GCC bug 105329).
  target_compile_options(pg_warnings INTERFACE -Wno-restrict)
  # With the sanitizers g++ 12 also warns of "maybe uninitialized" members inside std::regex and
  # std::function, which the sanitizers' own instrumentation makes it lose track of.
  if(PG_SANITIZE)
    target_compile_options(pg_warnings INTERFACE -Wno-maybe-uninitialized)
  endif()
endif()

# pg_layer(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# One static library per layer; its include root is src/, so headers read "platform/core/Log.hpp".
function(pg_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_PUBLIC_DEPS} PRIVATE pg_warnings ${L_PRIVATE_DEPS})
endfunction()
