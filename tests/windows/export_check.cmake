# SPDX-License-Identifier: MIT
#
# The export macro of a Windows build, on the public header compiled with the
# cross compiler: __declspec(dllexport) while building the DLL, and
# __declspec(dllimport) for its callers. Qt for Windows is not installed
# here; the header only names QMutex and QString, so declarations stand in.
include(GenerateExportHeader)

add_library(textdes_export_check SHARED windows/export_check_library.cpp)
# The same macro and symbol as the library's own export header.
set_target_properties(textdes_export_check PROPERTIES DEFINE_SYMBOL textdes_EXPORTS)
generate_export_header(textdes_export_check
  BASE_NAME textdes
  EXPORT_FILE_NAME "${PROJECT_BINARY_DIR}/export/textdes_export.h"
)
target_include_directories(textdes_export_check PUBLIC
  "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/export" "${CMAKE_CURRENT_SOURCE_DIR}/windows/qt_stand_ins")

add_executable(textdes_import_check windows/export_check_consumer.cpp)
target_link_libraries(textdes_import_check PRIVATE textdes_export_check)

add_test(NAME WindowsExport.CallerRunsAgainstTheDll COMMAND textdes_import_check)
add_test(NAME WindowsExport.DllExportAndDllImport
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOBJDUMP=${CMAKE_OBJDUMP}
          -DHEADER=${PROJECT_BINARY_DIR}/export/textdes_export.h
          -DLIBRARY=$<TARGET_FILE:textdes_export_check>
          "-DCALLER_OBJECTS=$<TARGET_OBJECTS:textdes_import_check>"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_exports.cmake)
