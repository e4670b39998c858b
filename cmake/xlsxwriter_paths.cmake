# Included into libxlsxwriter's own project (CMAKE_PROJECT_INCLUDE, from
# cmake/xlsxwriter.cmake): its source and build folders' paths stay out of
# the objects, as ours do (cmake/reproducible_paths.cmake), each map one
# argument of its own so that a path with blanks stays whole.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=libxlsxwriter"
                    "-ffile-prefix-map=${CMAKE_BINARY_DIR}=libxlsxwriter-build")
