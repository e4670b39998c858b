# The version of project() for the C++ code: tavik2csv_version.h, written
# into the build folder, which every target below sees on its include path,
# so that code says #include "tavik2csv_version.h". Included from the
# top-level CMakeLists.txt before its subdirectories.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
               ${PROJECT_BINARY_DIR}/generated/tavik2csv_version.h @ONLY)
include_directories(${PROJECT_BINARY_DIR}/generated)
