# The fuzz build compiles the decoders of outside data from their Debian sources, with the fuzzer's
# coverage and the sanitizers, in place of the prebuilt libraries: the image decoders (libpng with zlib,
# libjpeg-turbo without its assembly) and the XML reader (pugixml). fuzz/get-sources fetches the sources
# into a cache outside the checkout and prints the folder; pass it as PG_FUZZ_SRC.
#
# Each library becomes a static target under the name the rest of the build links (PNG::PNG,
# JPEG::JPEG, pugixml::pugixml), so no game target changes.
set(_default_src "$ENV{XDG_CACHE_HOME}")
if(NOT _default_src)
  set(_default_src "$ENV{HOME}/.cache")
endif()
set(PG_FUZZ_SRC "${_default_src}/parking-game/fuzz-src" CACHE PATH "Decoder sources fetched by fuzz/get-sources")

function(_pg_fuzz_find out pattern)
  file(GLOB dirs LIST_DIRECTORIES true "${PG_FUZZ_SRC}/${pattern}")
  list(LENGTH dirs n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "PG_FUZZ: no single ${pattern} under ${PG_FUZZ_SRC}; run fuzz/get-sources first")
  endif()
  set(${out} "${dirs}" PARENT_SCOPE)
endfunction()
_pg_fuzz_find(_zlib "zlib-*")
_pg_fuzz_find(_png "libpng1.6-*")
_pg_fuzz_find(_jpeg "libjpeg-turbo-*")
_pg_fuzz_find(_pugi "pugixml-*")

# Instrumented like the game's own code; their own warnings are theirs.
set(_pg_fuzz_flags -fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize-recover=undefined -w)

add_library(pg_fuzz_zlib STATIC
  ${_zlib}/adler32.c ${_zlib}/compress.c ${_zlib}/crc32.c ${_zlib}/deflate.c ${_zlib}/infback.c
  ${_zlib}/inffast.c ${_zlib}/inflate.c ${_zlib}/inftrees.c ${_zlib}/trees.c ${_zlib}/uncompr.c
  ${_zlib}/zutil.c)
target_include_directories(pg_fuzz_zlib SYSTEM PUBLIC ${_zlib})
target_compile_options(pg_fuzz_zlib PRIVATE ${_pg_fuzz_flags})

configure_file(${_png}/scripts/pnglibconf.h.prebuilt ${CMAKE_BINARY_DIR}/fuzz-decoders/png/pnglibconf.h COPYONLY)
add_library(pg_fuzz_png STATIC
  ${_png}/png.c ${_png}/pngerror.c ${_png}/pngget.c ${_png}/pngmem.c ${_png}/pngpread.c ${_png}/pngread.c
  ${_png}/pngrio.c ${_png}/pngrtran.c ${_png}/pngrutil.c ${_png}/pngset.c ${_png}/pngtrans.c ${_png}/pngwio.c
  ${_png}/pngwrite.c ${_png}/pngwtran.c ${_png}/pngwutil.c)
target_include_directories(pg_fuzz_png SYSTEM BEFORE PUBLIC ${_png} ${CMAKE_BINARY_DIR}/fuzz-decoders/png)
target_compile_definitions(pg_fuzz_png PRIVATE PNG_ARM_NEON_OPT=0 PNG_INTEL_SSE_OPT=0)
target_compile_options(pg_fuzz_png PRIVATE ${_pg_fuzz_flags})
target_link_libraries(pg_fuzz_png PUBLIC pg_fuzz_zlib)
add_library(PNG::PNG ALIAS pg_fuzz_png)

# libjpeg-turbo's three configuration headers, as its own build writes them for 8-bit samples without SIMD.
file(STRINGS ${_jpeg}/CMakeLists.txt _jpeg_version_line REGEX "^set\\(VERSION [0-9.]+\\)")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" VERSION "${_jpeg_version_line}")
string(REPLACE "." ";" _v "${VERSION}")
list(GET _v 0 _v0)
list(GET _v 1 _v1)
list(GET _v 2 _v2)
math(EXPR LIBJPEG_TURBO_VERSION_NUMBER "${_v0} * 1000000 + ${_v1} * 1000 + ${_v2}")
set(JPEG_LIB_VERSION 62)
set(BITS_IN_JSAMPLE 8)
set(C_ARITH_CODING_SUPPORTED 1)
set(D_ARITH_CODING_SUPPORTED 1)
set(MEM_SRCDST_SUPPORTED 1)
set(BUILD "fuzz")
set(INLINE "__inline__ __attribute__((always_inline))")
set(THREAD_LOCAL "__thread")
set(CMAKE_PROJECT_NAME "libjpeg-turbo")
set(SIZE_T 8)
set(HAVE_BUILTIN_CTZL 1)
configure_file(${_jpeg}/jconfig.h.in ${CMAKE_BINARY_DIR}/fuzz-decoders/jpeg/jconfig.h)
configure_file(${_jpeg}/jconfigint.h.in ${CMAKE_BINARY_DIR}/fuzz-decoders/jpeg/jconfigint.h)
set(COPYRIGHT_YEAR "1991-2023")
configure_file(${_jpeg}/jversion.h.in ${CMAKE_BINARY_DIR}/fuzz-decoders/jpeg/jversion.h)
set(_jpeg_sources jcapimin.c jcapistd.c jccoefct.c jccolor.c jcdctmgr.c jchuff.c jcicc.c jcinit.c
  jcmainct.c jcmarker.c jcmaster.c jcomapi.c jcparam.c jcphuff.c jcprepct.c jcsample.c jctrans.c
  jdapimin.c jdapistd.c jdatadst.c jdatasrc.c jdcoefct.c jdcolor.c jddctmgr.c jdhuff.c jdicc.c jdinput.c
  jdmainct.c jdmarker.c jdmaster.c jdmerge.c jdphuff.c jdpostct.c jdsample.c jdtrans.c jerror.c
  jfdctflt.c jfdctfst.c jfdctint.c jidctflt.c jidctfst.c jidctint.c jidctred.c jquant1.c jquant2.c
  jutils.c jmemmgr.c jmemnobs.c jaricom.c jcarith.c jdarith.c jsimd_none.c)
list(TRANSFORM _jpeg_sources PREPEND ${_jpeg}/)
add_library(pg_fuzz_jpeg STATIC ${_jpeg_sources})
target_include_directories(pg_fuzz_jpeg SYSTEM BEFORE PUBLIC ${CMAKE_BINARY_DIR}/fuzz-decoders/jpeg ${_jpeg})
target_compile_options(pg_fuzz_jpeg PRIVATE ${_pg_fuzz_flags})
add_library(JPEG::JPEG ALIAS pg_fuzz_jpeg)

add_library(pg_fuzz_pugixml STATIC ${_pugi}/src/pugixml.cpp)
target_include_directories(pg_fuzz_pugixml SYSTEM BEFORE PUBLIC ${_pugi}/src)
target_compile_options(pg_fuzz_pugixml PRIVATE ${_pg_fuzz_flags})
add_library(pugixml::pugixml ALIAS pg_fuzz_pugixml)
