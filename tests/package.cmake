# SPDX-License-Identifier: MIT
#
# Installs textdes into a folder of the build tree, moves the install (it must
# work from wherever it lands) and consumes it as a user would. One step per
# run, STEP being one of:
#   install     cmake --install into WORK/installed, then move it to WORK/prefix
#   cmake       build examples/consumer with find_package(TextDes) and run it
#   pkg-config  compile examples/consumer/main.cpp with pkg-config's flags, run it
#   tool        run the installed textdes tool
#   zip         (Windows) cpack -G ZIP, and what the zip holds
# Other variables: BUILD (the build tree), CONSUMER (examples/consumer), LIBDIR
# (the install's library folder, relative), CXX, GENERATOR, CONFIG, PACKAGE
# and SUFFIX (TextDes and "" for the Qt 5 build, TextDesQt6 and -qt6 for Qt 6),
# SANITIZE, the sanitizers the library was built with (its consumers need
# their runtime too). A Windows build also gives WINDOWS, TOOLCHAIN, PREFIXES
# (its Qt and OpenSSL, apart by "|"), EMULATOR (Wine), QT_DLL and Qt 6's
# QT_HOST_PATH and QT_HOST_PATH_CMAKE_DIR; its programs run under Wine and
# find their DLLs in the install's bin/.
cmake_minimum_required(VERSION 3.16)

set(prefix "${WORK}/prefix")
set(sanitize_flags "")
if(SANITIZE)
  set(sanitize_flags "-fsanitize=${SANITIZE}")
endif()

function(run)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "EXPECT" "")
  execute_process(COMMAND ${arg_UNPARSED_ARGUMENTS}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${arg_UNPARSED_ARGUMENTS}")
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}${err}")
  endif()
  if(DEFINED arg_EXPECT AND NOT out STREQUAL arg_EXPECT)
    message(FATAL_ERROR "expected \"${arg_EXPECT}\", got \"${out}\"")
  endif()
endfunction()

set(launcher "")
set(exe "")
if(WINDOWS)
  set(launcher "${EMULATOR}")
  set(exe .exe)
  string(REPLACE "/" "\\" windows_bin "Z:${prefix}/bin")
  set(ENV{WINEPATH} "${windows_bin}")
endif()

set(expected_line "Hello -> 8SoGNgjKSVI= -> Hello\nwith a wrong key: bad decrypt: wrong key or IV, or damaged ciphertext\n")

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${WORK}")
  run("${CMAKE_COMMAND}" --install "${BUILD}" --config "${CONFIG}" --prefix "${WORK}/installed")
  file(RENAME "${WORK}/installed" "${prefix}")
  set(files include/textdes/des.h include/textdes/textdes.h include/textdes/status.h include/textdes/textdes_export.h
            ${LIBDIR}/cmake/${PACKAGE}/${PACKAGE}Config.cmake ${LIBDIR}/cmake/${PACKAGE}/${PACKAGE}ConfigVersion.cmake)
  if(WINDOWS)
    list(APPEND files bin/textdes${SUFFIX}.dll ${LIBDIR}/libtextdes${SUFFIX}.dll.a ${LIBDIR}/textdes${SUFFIX}.lib
         include/textdes/textdes_c.h bin/textdes${SUFFIX}.exe bin/${QT_DLL} README-Windows.txt)
    if(EXISTS "${prefix}/${LIBDIR}/pkgconfig")
      message(FATAL_ERROR "a .pc file on Windows, where Qt has none for it to require")
    endif()
  else()
    list(APPEND files ${LIBDIR}/pkgconfig/textdes${SUFFIX}.pc ${LIBDIR}/libtextdes${SUFFIX}.so bin/textdes${SUFFIX}
         include/textdes/textdes_c.h)
  endif()
  foreach(path IN LISTS files)
    if(NOT EXISTS "${prefix}/${path}")
      message(FATAL_ERROR "not installed: ${path}")
    endif()
  endforeach()
elseif(STEP STREQUAL "cmake")
  set(build "${WORK}/cmake-consumer")
  set(where "-DCMAKE_PREFIX_PATH=${prefix}")
  if(WINDOWS)
    # The cross build finds packages only under its roots: the install is one.
    string(REPLACE "|" "\\;" roots "${PREFIXES}|${prefix}")
    set(where -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} "-DTEXTDES_WINDOWS_PREFIXES=${roots}"
      -DQT_HOST_PATH=${QT_HOST_PATH} -DQT_HOST_PATH_CMAKE_DIR=${QT_HOST_PATH_CMAKE_DIR})
  endif()
  run("${CMAKE_COMMAND}" -S "${CONSUMER}" -B "${build}" -G "${GENERATOR}" -DCMAKE_CXX_COMPILER=${CXX}
      -DCMAKE_BUILD_TYPE=${CONFIG} ${where} "-DCMAKE_CXX_FLAGS=${sanitize_flags}"
      -DTEXTDES_PACKAGE=${PACKAGE})
  run("${CMAKE_COMMAND}" --build "${build}" --config "${CONFIG}")
  run(${launcher} "${build}/consumer${exe}" EXPECT "${expected_line}")
elseif(STEP STREQUAL "pkg-config")
  find_program(PKG_CONFIG pkg-config REQUIRED)
  set(ENV{PKG_CONFIG_PATH} "${prefix}/${LIBDIR}/pkgconfig")
  execute_process(COMMAND "${PKG_CONFIG}" --cflags --libs textdes${SUFFIX}
                  RESULT_VARIABLE status OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know textdes${SUFFIX}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run("${CXX}" -std=c++17 ${sanitize_flags} "${CONSUMER}/main.cpp" ${flags} -o "${WORK}/pkg-config-consumer")
  set(ENV{LD_LIBRARY_PATH} "${prefix}/${LIBDIR}")
  run("${WORK}/pkg-config-consumer" EXPECT "${expected_line}")
elseif(STEP STREQUAL "tool")
  set(ENV{TEXTDES_KEY} 8bytekey)
  set(ENV{TEXTDES_IV} initvect)
  run(${launcher} "${prefix}/bin/textdes${SUFFIX}${exe}" encrypt Hello EXPECT "8SoGNgjKSVI=\n")
elseif(STEP STREQUAL "zip")
  # The Windows download: the tool, the DLL and the QtCore DLL it needs,
  # unpacked into an empty folder and used in a Wine prefix of its own, with
  # nothing of the build tree on the path.
  run("${CMAKE_COMMAND}" -E chdir "${BUILD}" cpack -G ZIP -B "${WORK}/zip")
  file(GLOB zips "${WORK}/zip/*.zip")
  list(LENGTH zips count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} zips: ${zips}")
  endif()
  set(unpacked "${WORK}/unpacked")
  file(REMOVE_RECURSE "${unpacked}")
  file(MAKE_DIRECTORY "${unpacked}")
  run("${CMAKE_COMMAND}" -E chdir "${unpacked}" "${CMAKE_COMMAND}" -E tar xf "${zips}")
  file(GLOB top LIST_DIRECTORIES true "${unpacked}/*")
  foreach(name bin/textdes${SUFFIX}.exe bin/textdes${SUFFIX}.dll bin/${QT_DLL} include/textdes/des.h
               include/textdes/textdes_c.h ${LIBDIR}/libtextdes${SUFFIX}.dll.a ${LIBDIR}/textdes${SUFFIX}.lib
               README-Windows.txt LICENSE)
    if(NOT EXISTS "${top}/${name}")
      message(FATAL_ERROR "${zips} holds no ${name}")
    endif()
  endforeach()
  file(GLOB_RECURSE pc_files "${top}/*.pc")
  if(pc_files)
    message(FATAL_ERROR "${zips} holds ${pc_files}, which cannot work with Qt for Windows")
  endif()
  file(READ "${top}/README-Windows.txt" readme HEX)
  string(REGEX REPLACE "0d0a" "" bare "${readme}")
  string(FIND "${bare}" "0a" lone)
  if(NOT readme MATCHES "0d0a" OR NOT lone EQUAL -1)
    message(FATAL_ERROR "README-Windows.txt does not end its lines with CR LF")
  endif()

  set(ENV{WINEPREFIX} "${WORK}/fresh-prefix")
  file(REMOVE_RECURSE "$ENV{WINEPREFIX}")
  string(REPLACE "/" "\\" windows_bin "Z:${top}/bin")
  set(ENV{WINEPATH} "${windows_bin}")
  run("${EMULATOR}" wineboot --init)
  set(ENV{TEXTDES_KEY} 8bytekey)
  set(ENV{TEXTDES_IV} initvect)
  run("${CMAKE_COMMAND}" -E chdir "${top}/bin" "${EMULATOR}" textdes${SUFFIX}.exe encrypt Hello
      EXPECT "8SoGNgjKSVI=\n")
  # A message naming a file outside every ANSI code page, as UTF-8 into a file.
  execute_process(COMMAND "${EMULATOR}" "${top}/bin/textdes${SUFFIX}.exe" decrypt-file "文件-café.txt"
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status ERROR_FILE "${WORK}/message.txt")
  file(READ "${WORK}/message.txt" message)
  if(NOT status EQUAL 1 OR NOT message MATCHES "^textdes${SUFFIX}: cannot read 文件-café.txt: ")
    message(FATAL_ERROR "decrypt-file of a missing 文件-café.txt gave ${status} and \"${message}\"")
  endif()
  # The C interface from the MSVC ABI, with the zip's header and textdes.lib alone.
  if(CLANG)
    set(app "${WORK}/msvc-app")
    file(MAKE_DIRECTORY "${app}")
    file(WRITE "${app}/kernel32.def" "LIBRARY KERNEL32.dll\nEXPORTS\nExitProcess\nGetStdHandle\nWriteFile\n")
    run("${DLLTOOL}" -m i386:x86-64 -d "${app}/kernel32.def" -l "${app}/kernel32.lib")
    run("${CLANG}" --target=x86_64-pc-windows-msvc -ffreestanding -fno-stack-protector -fgnuc-version=4.2.1
        -std=c99 -DTEXTDES_FREESTANDING "-I${top}/include" -isystem "${MINGW_INCLUDE}" -c "${C_CONSUMER}"
        -o "${app}/consumer.obj")
    run("${LLD_LINK}" /nologo /nodefaultlib /entry:mainCRTStartup /subsystem:console "/out:${app}/app.exe"
        "${app}/consumer.obj" "${top}/${LIBDIR}/textdes${SUFFIX}.lib" "${app}/kernel32.lib")
    execute_process(COMMAND bash "${CHECK_CONSUMER}" msvc-from-zip "${app}/run" "${EMULATOR}" "${app}/app.exe"
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "the MSVC-ABI program on the zip's textdes.lib failed:\n${out}${err}")
    endif()
    message(STATUS "${out}")
  endif()
  execute_process(COMMAND "${EMULATOR}" wineboot --shutdown)
  get_filename_component(wine_dir "${EMULATOR}" DIRECTORY)
  execute_process(COMMAND "${wine_dir}/wineserver" -k)
else()
  message(FATAL_ERROR "unknown STEP \"${STEP}\"")
endif()
