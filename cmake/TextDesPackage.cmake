# SPDX-License-Identifier: MIT
#
# Installs the library, its headers, the tool, a CMake package, a pkg-config
# file and a qmake module. Every installed path is relative to the prefix, so an
# install into any folder works from wherever it lands. The package is
# TextDes for Qt 5 and TextDesQt6 for Qt 6, each with its own files, so both
# install into one prefix; the headers are the same for both.
include(CMakePackageConfigHelpers)

set(TEXTDES_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/${TEXTDES_PACKAGE_NAME}")

install(TARGETS textdes EXPORT ${TEXTDES_PACKAGE_NAME}Targets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runtime
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development
)
file(GLOB public_headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/include/textdes/*.h")
install(FILES ${public_headers} "${PROJECT_BINARY_DIR}/include/textdes/textdes_export.h"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/textdes" COMPONENT development
)

# The tool finds the library beside it in lib/, wherever the prefix is.
if(NOT APPLE AND NOT WIN32)
  file(RELATIVE_PATH tool_to_lib "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
  set_target_properties(textdes_tool PROPERTIES INSTALL_RPATH "$ORIGIN/${tool_to_lib}")
endif()
# The tool has an export set of its own, <package>::textdes-tool, which the
# package loads when the tool is installed: a package of the library alone
# still works.
install(TARGETS textdes_tool EXPORT ${TEXTDES_PACKAGE_NAME}ToolTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runtime)
# Its manual page and shell completion, under the tool's name, where man,
# bash-completion and zsh look; Windows has none of them.
if(NOT WIN32)
  set(tool_name "textdes${TEXTDES_NAME_SUFFIX}")
  install(FILES "${PROJECT_SOURCE_DIR}/docs/textdes.1" RENAME "${tool_name}.1"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT runtime)
  install(FILES "${PROJECT_SOURCE_DIR}/tools/completion/textdes.bash" RENAME "${tool_name}"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" COMPONENT runtime)
  install(FILES "${PROJECT_SOURCE_DIR}/tools/completion/_textdes" RENAME "_${tool_name}"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/zsh/site-functions" COMPONENT runtime)
endif()

# The C interface from Python (ctypes) and C# (P/Invoke): a module or class a
# program copies, and an example using it (docs/c-interface.md).
install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/python" "${PROJECT_SOURCE_DIR}/examples/csharp"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/textdes/examples" COMPONENT development
  PATTERN "__pycache__" EXCLUDE)

# Windows finds a program's DLLs beside it: QtCore goes into bin/ with the
# library and the tool (the MinGW runtime is linked into each), so that the
# install and its zip run as they are.
if(WIN32)
  install(FILES "$<TARGET_FILE:${TEXTDES_QT_CORE}>" DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runtime)
  get_target_property(msvc_import_library textdes TEXTDES_MSVC_IMPORT_LIBRARY)
  install(FILES "${msvc_import_library}" DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development)
  set(CPACK_PACKAGE_NAME textdes${TEXTDES_NAME_SUFFIX})
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_VENDOR textdes)
  set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
  # A Windows user's README, rather than the Linux one: with Windows' line
  # ends, and a UTF-8 byte-order mark, by which Notepad and the older
  # editors take its few characters outside ASCII for UTF-8.
  get_filename_component(TEXTDES_QT_DLL "${qt_core_dll}" NAME)
  set(TEXTDES_TOOL_NAME textdes${TEXTDES_NAME_SUFFIX})
  set(TEXTDES_DLL_NAME textdes${TEXTDES_NAME_SUFFIX})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS cmake/windows/README-Windows.txt.in)
  file(READ cmake/windows/README-Windows.txt.in readme)
  string(ASCII 239 187 191 utf8_byte_order_mark)
  file(WRITE "${PROJECT_BINARY_DIR}/package/README-Windows.txt.in" "${utf8_byte_order_mark}${readme}")
  configure_file("${PROJECT_BINARY_DIR}/package/README-Windows.txt.in"
    "${PROJECT_BINARY_DIR}/package/README-Windows.txt" @ONLY NEWLINE_STYLE CRLF)
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_BINARY_DIR}/package/README-Windows.txt" DESTINATION .
    COMPONENT runtime)
  include(CPack)
endif()

# Each package its own namespace, TextDes:: and TextDesQt6::, as KF5:: and
# KF6:: are: a project that finds both gets two targets.
install(EXPORT ${TEXTDES_PACKAGE_NAME}Targets
  NAMESPACE ${TEXTDES_PACKAGE_NAME}::
  DESTINATION "${TEXTDES_PACKAGE_DIR}"
  COMPONENT development
)
install(EXPORT ${TEXTDES_PACKAGE_NAME}ToolTargets
  NAMESPACE ${TEXTDES_PACKAGE_NAME}::
  DESTINATION "${TEXTDES_PACKAGE_DIR}"
  COMPONENT runtime
)
configure_package_config_file(cmake/TextDesConfig.cmake.in
  "${PROJECT_BINARY_DIR}/package/${TEXTDES_PACKAGE_NAME}Config.cmake"
  INSTALL_DESTINATION "${TEXTDES_PACKAGE_DIR}"
)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/package/${TEXTDES_PACKAGE_NAME}ConfigVersion.cmake"
  COMPATIBILITY SameMinorVersion # 0.x: minor versions may change the interface
)
install(FILES
  "${PROJECT_BINARY_DIR}/package/${TEXTDES_PACKAGE_NAME}Config.cmake"
  "${PROJECT_BINARY_DIR}/package/${TEXTDES_PACKAGE_NAME}ConfigVersion.cmake"
  DESTINATION "${TEXTDES_PACKAGE_DIR}"
  COMPONENT development
)

# pkg-config: the prefix is found from the .pc file's own folder, so that a
# moved install still works; a distribution's package, which never moves,
# names its prefix (TEXTDES_PC_RELOCATABLE=OFF), as its other .pc files do.
# Not on Windows, where Qt ships no .pc file for it to require.
option(TEXTDES_PC_RELOCATABLE "Find the pkg-config file's prefix from its own folder, rather than naming it" ON)
if(NOT WIN32)
  set(pc_dir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR NOT TEXTDES_PC_RELOCATABLE)
    set(pc_prefix "${CMAKE_INSTALL_PREFIX}")
  else()
    file(RELATIVE_PATH pc_dir_to_prefix "/${pc_dir}" "/")
    string(REGEX REPLACE "/$" "" pc_dir_to_prefix "${pc_dir_to_prefix}")
    set(pc_prefix "\${pcfiledir}/${pc_dir_to_prefix}")
  endif()
  foreach(dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
      set(pc_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
      set(pc_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
  endforeach()
  set(pc_name textdes${TEXTDES_NAME_SUFFIX})
  # Qt 5 is built with -reduce-relocations, and its headers then refuse code
  # built as a position independent executable, GCC's default on Debian; its
  # Qt5Core.pc does not ask for -fPIC. Qt 6's headers take either.
  set(pc_cflags "")
  if(TEXTDES_QT_MAJOR STREQUAL "5")
    set(pc_cflags " -fPIC")
  endif()
  if(NOT TEXTDES_SHARED)
    string(APPEND pc_cflags " -DTEXTDES_STATIC_DEFINE")
  endif()
  configure_file(cmake/textdes.pc.in "${PROJECT_BINARY_DIR}/package/${pc_name}.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/package/${pc_name}.pc" DESTINATION "${pc_dir}" COMPONENT development)
endif()

# qmake: a Qt module file, so that a .pro says `QT += textdes`, as for Qt's
# own modules and KDE's. It lies where the Qt of the build looks for modules
# when the prefix is Debian's /usr (lib/<triplet>/qt5/mkspecs/modules); with
# another prefix, QMAKEPATH=<prefix>/<libdir>/qt5 (qt6) finds it. Its paths
# are relative to the file, as the CMake package's are.
set(TEXTDES_QMAKE_MODULE_DIR "${CMAKE_INSTALL_LIBDIR}/qt${TEXTDES_QT_MAJOR}/mkspecs/modules")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(pri_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    file(RELATIVE_PATH pri_to_prefix "/${TEXTDES_QMAKE_MODULE_DIR}" "/")
    set(pri_${dir} "$$clean_path($$PWD/${pri_to_prefix}${CMAKE_INSTALL_${dir}})")
  endif()
endforeach()
set(pri_library textdes${TEXTDES_NAME_SUFFIX})
set(pri_defines "")
set(pri_module_config v2)
set(pri_config c++17)
if(NOT TEXTDES_SHARED)
  set(pri_defines TEXTDES_STATIC_DEFINE)
  set(pri_module_config "v2 staticlib")
endif()
# A program finds a shared library outside the system's folders by a run
# path, which a qmake feature beside the modules folder adds (Windows finds
# DLLs beside the program, and has no run path).
if(TEXTDES_SHARED AND NOT WIN32)
  set(pri_config "c++17 textdes_run_path")
  install(FILES cmake/textdes_run_path.prf
    DESTINATION "${CMAKE_INSTALL_LIBDIR}/qt${TEXTDES_QT_MAJOR}/mkspecs/features" COMPONENT development)
endif()
configure_file(cmake/qt_textdes.pri.in "${PROJECT_BINARY_DIR}/package/qt_textdes.pri" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/package/qt_textdes.pri" DESTINATION "${TEXTDES_QMAKE_MODULE_DIR}"
  COMPONENT development)
