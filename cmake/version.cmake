# The version of project() for the C++ code: tavik2csv_version.h, written
# into the build folder, which every target below sees on its include path,
# so that code says #include "tavik2csv_version.h". Included from the
# top-level CMakeLists.txt before its subdirectories.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
               ${PROJECT_BINARY_DIR}/generated/tavik2csv_version.h @ONLY)
include_directories(${PROJECT_BINARY_DIR}/generated)

# The version's release date, TAVIK2CSV_RELEASE_DATE, for the manual pages'
# .TH line: read from the version's entry in CHANGELOG.md,
# "## 1.0.0 (2026-12-22)", so that a page is dated by its release, never by
# the day it was built, and the date has one place as the version has.
# A version without a dated entry stops the configuration: a release
# dates its entry when it sets the version.
set(changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
set(entry_pattern "^## ${version_pattern} \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
file(STRINGS ${changelog} version_entry REGEX "${entry_pattern}" LIMIT_COUNT 1)
if(NOT version_entry MATCHES "${entry_pattern}")
  message(FATAL_ERROR "CHANGELOG.md has no entry \"## ${PROJECT_VERSION} (YYYY-MM-DD)\" "
                      "for the version of project(): date the release's entry there")
endif()
set(TAVIK2CSV_RELEASE_DATE ${CMAKE_MATCH_1})
