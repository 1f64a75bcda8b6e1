# The web page: the game compiled to WebAssembly (parking-game.js + .wasm), its assets packed into
# parking-game.data, and a page of our own around them, all in ${CMAKE_BINARY_DIR}/site.
set(PG_WEB_PAGE ${PROJECT_SOURCE_DIR}/src/platform/os/web)
set(PG_WEB_SITE ${CMAKE_BINARY_DIR}/site)

add_executable(parking-game-web ${PROJECT_SOURCE_DIR}/src/app/main.cpp)
target_link_libraries(parking-game-web PRIVATE app_lib pg_warnings)
set_target_properties(parking-game-web PROPERTIES OUTPUT_NAME parking-game SUFFIX .js
                                                  RUNTIME_OUTPUT_DIRECTORY ${PG_WEB_SITE})
target_link_options(parking-game-web PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFETCH=1 -lidbfs.js
  -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=[_main,_pg_game_state]"
  "-sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,UTF8ToString]"
  # SDL's web audio calls these helpers of Emscripten's own JavaScript library.
  # (read from a file: the shell would take the names' '$' for its own)
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PG_WEB_PAGE}/library-funcs.json"
  "SHELL:--pre-js ${PG_WEB_PAGE}/pre.js"
  "SHELL:--js-library ${PG_WEB_PAGE}/library-pixel-ratio.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  --exclude-file=*.md
  # The GUI's font, at the path the game reads it from on Debian.
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
set_property(TARGET parking-game-web APPEND PROPERTY LINK_DEPENDS ${PG_WEB_PAGE}/pre.js
                                                               ${PG_WEB_PAGE}/library-pixel-ratio.js)

add_custom_command(TARGET parking-game-web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${PG_WEB_PAGE}/index.html ${PG_WEB_SITE}/index.html
  VERBATIM)

# -DPG_WEB_DEBUG=ON: run-time checks and function names in stack traces.
option(PG_WEB_DEBUG "Web build with Emscripten's assertions and function names" OFF)
if(PG_WEB_DEBUG)
  target_link_options(parking-game-web PRIVATE -sASSERTIONS=1 --profiling-funcs)
endif()

# The picture decoders return from libpng's and libjpeg's errors through setjmp, which this toolchain
# cannot mix with WebAssembly exceptions in one function; nothing in that file throws or catches, so it
# is compiled without exceptions.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/platform/render/ImageDecode.cpp
                            DIRECTORY ${PROJECT_SOURCE_DIR}/src/platform/render
                            PROPERTIES COMPILE_OPTIONS -fno-exceptions)
