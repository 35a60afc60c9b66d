# SPDX-License-Identifier: MIT
#
# The translation template: every message the library writes for a person,
# in the one context "textdes", as lupdate finds them in src/qt/ and
# src/api/ (translations/textdes.ts in the build, part of `all`). A
# translator copies it to textdes_LANG.ts; lrelease makes the .qm that an
# application loads (docs/library.md). lupdate comes with qttools5-dev-tools
# (Qt 5) or qt6-l10n-tools (Qt 6); without it there is no template, and the
# build says so. The template has no source locations, so it is the same
# from every build folder and for either Qt.
# Qt's own lupdate first: Qt 6 names its folders, Qt 5's is qmake's (Qt 6's
# qmake may be a link in /usr/bin, beside qtchooser's lupdate, which is Qt 5's).
set(qt_bin_dirs "")
if(TEXTDES_QT_MAJOR STREQUAL "6" AND QT6_INSTALL_PREFIX)
  list(APPEND qt_bin_dirs "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}")
elseif(TARGET Qt5::qmake)
  get_target_property(qmake_location Qt5::qmake IMPORTED_LOCATION)
  get_filename_component(qmake_dir "${qmake_location}" DIRECTORY)
  list(APPEND qt_bin_dirs "${qmake_dir}")
endif()
find_program(TEXTDES_LUPDATE NAMES lupdate lupdate-qt${TEXTDES_QT_MAJOR} HINTS ${qt_bin_dirs} NO_DEFAULT_PATH)
find_program(TEXTDES_LUPDATE NAMES lupdate-qt${TEXTDES_QT_MAJOR} lupdate)

if(NOT TEXTDES_LUPDATE)
  message(STATUS "No lupdate (qttools5-dev-tools, qt6-l10n-tools): no translation template")
  return()
endif()

file(GLOB translated_sources CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/src/qt/*.cpp" "${PROJECT_SOURCE_DIR}/src/qt/*.h"
  "${PROJECT_SOURCE_DIR}/src/api/*.cpp" "${PROJECT_SOURCE_DIR}/src/api/*.h")
set(TEXTDES_TRANSLATION_TEMPLATE "${PROJECT_BINARY_DIR}/translations/textdes.ts")
# Written afresh each time, so that a message taken out is gone from it.
add_custom_command(OUTPUT "${TEXTDES_TRANSLATION_TEMPLATE}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/translations"
  COMMAND ${CMAKE_COMMAND} -E remove -f "${TEXTDES_TRANSLATION_TEMPLATE}"
  COMMAND "${TEXTDES_LUPDATE}" -silent -locations none -I "${PROJECT_SOURCE_DIR}/src"
          ${translated_sources} -ts "${TEXTDES_TRANSLATION_TEMPLATE}"
  DEPENDS ${translated_sources}
  COMMENT "Writing the translation template translations/textdes.ts"
  VERBATIM)
add_custom_target(textdes_translations ALL DEPENDS "${TEXTDES_TRANSLATION_TEMPLATE}")

if(TEXTDES_INSTALL)
  install(FILES "${TEXTDES_TRANSLATION_TEMPLATE}"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/textdes/translations" COMPONENT development)
endif()
