# For the release files: the paths of the source and build folders stay
# out of the programs, so that the same commit built in another folder
# gives the same bytes. Each map is one argument of its own, so a folder
# whose path holds blanks or Japanese stays whole (a map inside
# CMAKE_CXX_FLAGS would be split at the blank). Included from the top-level
# CMakeLists.txt before its subdirectories.
option(TAVIK2CSV_REPRODUCIBLE_PATHS
       "Map the source and build folders' paths out of the programs (release builds)" OFF)
if(TAVIK2CSV_REPRODUCIBLE_PATHS)
  # The build folder's map comes last: GCC and clang take the last map that
  # matches, and the build folder may lie inside the source folder.
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                      "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()
