# The manifest and the version resource of tavik2csv.exe
# (platform/windows/), compiled by windres. Included from the top-level
# CMakeLists.txt after the tavik2csv target exists; does nothing for other
# systems.
if(NOT WIN32 OR NOT TARGET tavik2csv)
  return()
endif()
enable_language(RC)
set(TAVIK2CSV_MANIFEST ${PROJECT_SOURCE_DIR}/platform/windows/tavik2csv.manifest)
configure_file(${PROJECT_SOURCE_DIR}/platform/windows/version.rc.in
               ${PROJECT_BINARY_DIR}/generated/tavik2csv_version.rc @ONLY)
target_sources(tavik2csv PRIVATE ${PROJECT_BINARY_DIR}/generated/tavik2csv_version.rc)
# windres does not see the manifest as a dependency of the resource file.
set_source_files_properties(${PROJECT_BINARY_DIR}/generated/tavik2csv_version.rc
                            PROPERTIES OBJECT_DEPENDS ${TAVIK2CSV_MANIFEST})
