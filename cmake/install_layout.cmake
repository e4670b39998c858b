# Every file a user of tavik2csv gets, installed by `cmake --install`. The
# release's zip, archive and package are each staged from it
# (tools/make_release.sh), so this is the one list of what ships. Included
# from the top-level CMakeLists.txt after the targets exist.
#
# On Windows, the zip's flat folder, its texts as Notepad shows them right
# (cmake/notepad_text.cmake):
#   tavik2csv.exe tavik2csv.html README-ja.txt README.txt LICENSE.txt
#   CHANGELOG.txt examples/Palm/YamadaT/Backup/Tavik*.PDB
#   LIBRARY-LICENSES.txt (a program with libxlsxwriter and zlib compiled
#   in: their licences)
# the examples laid out as Palm Desktop keeps a user's backup, deep enough
# that a double click beside the program does not find them: it shows the
# way instead, and dropping examples\Palm\YamadaT tries what users do.
# Elsewhere the GNU layout under the prefix:
#   bin/tavik2csv
#   share/man/man1/tavik2csv.1 share/man/ja/man1/tavik2csv.1
#   share/doc/tavik2csv/ README-ja.txt README.txt LICENSE CHANGELOG.md
#                        examples/Tavik*.PDB
#                        LIBRARY-LICENSES (a program with libxlsxwriter
#                        and zlib compiled in: their licences)
#   share/tavik2csv/tavik2csv.html
# The page is the web build's (emcmake), which installs it alone; another
# build installs it beside the program when TAVIK2CSV_PAGE names one that
# the web build made.
set(TAVIK2CSV_PAGE "" CACHE FILEPATH
    "A tavik2csv.html built by the web build, installed beside the program")
set(example_databases
    ${PROJECT_SOURCE_DIR}/examples/TavikDB.PDB ${PROJECT_SOURCE_DIR}/examples/TavikWay.PDB
    ${PROJECT_SOURCE_DIR}/examples/TavikPay.PDB ${PROJECT_SOURCE_DIR}/examples/TavikCat.PDB)

# The manual pages carry the version of project() in .TH, and its release
# date from CHANGELOG.md (TAVIK2CSV_RELEASE_DATE, cmake/version.cmake).
configure_file(${PROJECT_SOURCE_DIR}/doc/tavik2csv.1.in
               ${PROJECT_BINARY_DIR}/man/man1/tavik2csv.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/doc/ja/tavik2csv.1.in
               ${PROJECT_BINARY_DIR}/man/ja/man1/tavik2csv.1 @ONLY)

# The libraries' licences are made with the program, which is all the
# release builds.
if(TARGET library_licenses AND TARGET tavik2csv)
  add_dependencies(tavik2csv library_licenses)
endif()

if(EMSCRIPTEN)
  install(FILES ${PROJECT_BINARY_DIR}/tavik2csv.html
          DESTINATION ${CMAKE_INSTALL_DATADIR}/tavik2csv)
elseif(WIN32)
  # Notepad's texts, written again whenever their source changes; the
  # program depends on them so that building it alone makes them too.
  set(notepad_texts)
  foreach(text doc/README-ja.txt:README-ja.txt doc/README.txt:README.txt LICENSE:LICENSE.txt
               CHANGELOG.md:CHANGELOG.txt)
    string(REPLACE ":" ";" text "${text}")
    list(GET text 0 source)
    list(GET text 1 name)
    add_custom_command(
      OUTPUT ${PROJECT_BINARY_DIR}/notepad/${name}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/${source}
              -DOUTPUT=${PROJECT_BINARY_DIR}/notepad/${name}
              -P ${PROJECT_SOURCE_DIR}/cmake/notepad_text.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/cmake/notepad_text.cmake
      VERBATIM)
    list(APPEND notepad_texts ${PROJECT_BINARY_DIR}/notepad/${name})
  endforeach()
  if(TAVIK2CSV_LIBRARY_LICENSES)
    add_custom_command(
      OUTPUT ${PROJECT_BINARY_DIR}/notepad/LIBRARY-LICENSES.txt
      COMMAND ${CMAKE_COMMAND} -DINPUT=${TAVIK2CSV_LIBRARY_LICENSES}
              -DOUTPUT=${PROJECT_BINARY_DIR}/notepad/LIBRARY-LICENSES.txt
              -P ${PROJECT_SOURCE_DIR}/cmake/notepad_text.cmake
      DEPENDS ${TAVIK2CSV_LIBRARY_LICENSES} ${PROJECT_SOURCE_DIR}/cmake/notepad_text.cmake
      VERBATIM)
    list(APPEND notepad_texts ${PROJECT_BINARY_DIR}/notepad/LIBRARY-LICENSES.txt)
  endif()
  add_custom_target(notepad_texts DEPENDS ${notepad_texts})
  # The licences are made in the workbook's folder: made before they are
  # read here.
  if(TARGET library_licenses)
    add_dependencies(notepad_texts library_licenses)
  endif()
  add_dependencies(tavik2csv notepad_texts)

  install(TARGETS tavik2csv RUNTIME DESTINATION .)
  if(TAVIK2CSV_PAGE)
    install(FILES ${TAVIK2CSV_PAGE} DESTINATION . RENAME tavik2csv.html)
  endif()
  install(FILES ${notepad_texts} DESTINATION .)
  install(FILES ${example_databases} DESTINATION examples/Palm/YamadaT/Backup)
else()
  install(TARGETS tavik2csv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/man/man1/tavik2csv.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/man/ja/man1/tavik2csv.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
  if(TAVIK2CSV_PAGE)
    install(FILES ${TAVIK2CSV_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/tavik2csv
            RENAME tavik2csv.html)
  endif()
  install(FILES doc/README-ja.txt doc/README.txt LICENSE CHANGELOG.md
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${example_databases} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  if(TAVIK2CSV_LIBRARY_LICENSES)
    install(FILES ${TAVIK2CSV_LIBRARY_LICENSES} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
endif()
