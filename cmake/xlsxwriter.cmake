# libxlsxwriter for the workbook, as the target xlsxwriter_library:
#
# - by default the system's, through pkg-config (Debian's libxlsxwriter-dev:
#   a shared library alone, so TAVIK2CSV_WORKBOOK_SHARED is set and the
#   program is not linked statically);
# - with TAVIK2CSV_XLSXWRITER_SOURCE, Debian's source package unpacked
#   (tools/debian_sources.sh), built here with its own CMake as a static
#   library for this build's system (the toolchain is handed on), with its
#   bundled minizip, the locale-independent dtoa, no MD5, and the source
#   folder's path kept out of the objects. zlib is then the system's
#   static libz.a, or for the page zlib's C source (TAVIK2CSV_ZLIB_SOURCE)
#   compiled with emcc, since Debian's emscripten offers no port.
set(TAVIK2CSV_XLSXWRITER_SOURCE "" CACHE PATH
    "Debian's libxlsxwriter source, unpacked, to build statically (empty: the system's library)")
set(TAVIK2CSV_ZLIB_SOURCE "" CACHE PATH
    "zlib's source, unpacked: compiled for the page, its licence for every static build")

if(TAVIK2CSV_XLSXWRITER_SOURCE STREQUAL "")
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
  add_library(xlsxwriter_library INTERFACE)
  target_link_libraries(xlsxwriter_library INTERFACE PkgConfig::XLSXWRITER)
  set(TAVIK2CSV_WORKBOOK_SHARED ON)
  return()
endif()

include(ExternalProject)

# zlib: a static library, and the folder of its zlib.h.
if(EMSCRIPTEN)
  if(TAVIK2CSV_ZLIB_SOURCE STREQUAL "")
    message(FATAL_ERROR "the page's workbook needs TAVIK2CSV_ZLIB_SOURCE (tools/debian_sources.sh)")
  endif()
  enable_language(C)
  set(zlib_sources adler32.c compress.c crc32.c deflate.c inffast.c inflate.c inftrees.c trees.c
                   zutil.c)
  list(TRANSFORM zlib_sources PREPEND ${TAVIK2CSV_ZLIB_SOURCE}/)
  add_library(zlib_static STATIC ${zlib_sources})
  target_include_directories(zlib_static SYSTEM PUBLIC ${TAVIK2CSV_ZLIB_SOURCE})
  # Small code, as the page is one file that must stay small.
  target_compile_options(zlib_static PRIVATE -w -Oz "-ffile-prefix-map=${TAVIK2CSV_ZLIB_SOURCE}=zlib")
  set(zlib_include ${TAVIK2CSV_ZLIB_SOURCE})
  set(zlib_library $<TARGET_FILE:zlib_static>)
  set(zlib_link zlib_static)
else()
  # The static archive by its name: mingw's folder has a libz.dll.a
  # beside it.
  find_path(zlib_include zlib.h REQUIRED)
  find_library(zlib_library NAMES libz.a REQUIRED)
  set(zlib_link ${zlib_library})
endif()

set(xlsxwriter_prefix ${PROJECT_BINARY_DIR}/xlsxwriter)
# The page is one file that must stay small: its library is built for size.
if(EMSCRIPTEN)
  set(xlsxwriter_build_type MinSizeRel)
else()
  set(xlsxwriter_build_type Release)
endif()
set(xlsxwriter_archive ${xlsxwriter_prefix}/lib/${CMAKE_STATIC_LIBRARY_PREFIX}xlsxwriter.a)
set(xlsxwriter_arguments
  -DCMAKE_INSTALL_PREFIX=${xlsxwriter_prefix}
  -DCMAKE_INSTALL_LIBDIR=lib
  -DCMAKE_BUILD_TYPE=${xlsxwriter_build_type}
  -DCMAKE_PROJECT_INCLUDE=${PROJECT_SOURCE_DIR}/cmake/xlsxwriter_paths.cmake
  # Its cmake_minimum_required(3.1) is refused by CMake 4 without this.
  -DCMAKE_POLICY_VERSION_MINIMUM=3.5
  -DBUILD_SHARED_LIBS=OFF
  -DUSE_SYSTEM_MINIZIP=OFF
  -DUSE_DTOA_LIBRARY=ON
  -DUSE_NO_MD5=ON
  -DZLIB_INCLUDE_DIR=${zlib_include}
  -DZLIB_LIBRARY=${zlib_library})
# On Linux its temporary files come from the C library's tmpfile(), which
# makes them with no name at all (O_TMPFILE), where its own tmpfileplus
# names each for a moment: a SIGKILL then could leave one. Windows'
# tmpfile() writes in the drive's root, so there tmpfileplus stays, whose
# files the system removes when the program ends in whatever way.
if(NOT WIN32 AND NOT EMSCRIPTEN)
  list(APPEND xlsxwriter_arguments -DUSE_STANDARD_TMPFILE=ON)
endif()
if(EMSCRIPTEN)
  list(APPEND xlsxwriter_arguments -DCMAKE_C_FLAGS_MINSIZEREL=-Oz)
endif()
if(CMAKE_TOOLCHAIN_FILE)
  list(APPEND xlsxwriter_arguments -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
endif()
ExternalProject_Add(xlsxwriter_build
  SOURCE_DIR ${TAVIK2CSV_XLSXWRITER_SOURCE}
  BINARY_DIR ${xlsxwriter_prefix}/build
  INSTALL_DIR ${xlsxwriter_prefix}
  CMAKE_ARGS ${xlsxwriter_arguments}
  BUILD_BYPRODUCTS ${xlsxwriter_archive}
  # Its own messages stay in its log files, not in this build's output.
  LOG_CONFIGURE ON
  LOG_BUILD ON
  LOG_INSTALL ON
  LOG_OUTPUT_ON_FAILURE ON)
if(EMSCRIPTEN)
  add_dependencies(xlsxwriter_build zlib_static)
endif()
file(MAKE_DIRECTORY ${xlsxwriter_prefix}/include)

# The libraries' licences, installed with the program
# (cmake/install_layout.cmake).
if(TAVIK2CSV_ZLIB_SOURCE STREQUAL "")
  message(FATAL_ERROR "a static workbook build needs TAVIK2CSV_ZLIB_SOURCE for zlib's licence")
endif()
set(TAVIK2CSV_LIBRARY_LICENSES ${PROJECT_BINARY_DIR}/LIBRARY-LICENSES)
add_custom_command(
  OUTPUT ${TAVIK2CSV_LIBRARY_LICENSES}
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/library_licenses.sh ${TAVIK2CSV_XLSXWRITER_SOURCE}
          ${TAVIK2CSV_ZLIB_SOURCE} > ${TAVIK2CSV_LIBRARY_LICENSES}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/library_licenses.sh
  VERBATIM)
add_custom_target(library_licenses ALL DEPENDS ${TAVIK2CSV_LIBRARY_LICENSES})
add_library(xlsxwriter_library INTERFACE)
add_dependencies(xlsxwriter_library xlsxwriter_build)
target_include_directories(xlsxwriter_library SYSTEM INTERFACE ${xlsxwriter_prefix}/include)
target_link_libraries(xlsxwriter_library INTERFACE ${xlsxwriter_archive} ${zlib_link})
