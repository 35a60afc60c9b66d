# SPDX-License-Identifier: MIT
#
# Installs textdes into a folder of the build tree, moves the install (it must
# work from wherever it lands) and consumes it as a user would. One step per
# run, STEP being one of:
#   install       cmake --install into WORK/installed, then move it to WORK/prefix
#   cmake         build examples/consumer with find_package(TextDes) and run it
#   pkg-config    compile examples/consumer/main.cpp with pkg-config's flags, run it
#   tool          run the installed textdes tool
#   qmake         build examples/qmake with QMAKE (QT += textdes) and run it
#   subdirectory  build examples/consumer with add_subdirectory of SOURCE, run
#                 it; its cache must hold nothing of textdes's making beyond
#                 the cmake step's but textdes's own options, and its ctest
#                 only its own test
#   fetchcontent  the same with FetchContent from a git repository of SOURCE
#                 as it stands, committed or not
#   static        build SOURCE with BUILD_SHARED_LIBS=OFF, install it, build
#                 examples/consumer against that and run it
#   zip           (Windows) cpack -G ZIP, and what the zip holds
# Each consumer's ciphertext, printed and written by the tool at build time,
# must be what OPENSSL (the openssl command) gives.
# Other variables: BUILD (the build tree), SOURCE (the source tree),
# CONSUMER (examples/consumer), QT_MAJOR, LIBDIR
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
if(OPENSSL)
  # The consumers encrypt "Hello" with the key "8bytekey" and the IV "initvect".
  execute_process(COMMAND "${OPENSSL}" enc -des-cbc -provider legacy -provider default -a -A
                          -K 38627974656b6579 -iv 696e697476656374 -in "${CONSUMER}/hello.txt"
                  OUTPUT_VARIABLE openssl_ciphertext RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR openssl_ciphertext STREQUAL "")
    message(FATAL_ERROR "${OPENSSL} enc failed (${status})")
  endif()
  set(expected_line "Hello -> ${openssl_ciphertext} -> Hello\n"
                    "with a wrong key: bad decrypt: wrong key or IV, or damaged ciphertext\n")
  string(CONCAT expected_line ${expected_line})
endif()

# Builds examples/consumer in DIR, configured with the arguments given, runs
# it and reads what the tool wrote at build time; both must be OpenSSL's.
function(consumer dir)
  # PARSE_ARGV keeps the ";" inside an argument (the Windows prefixes).
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "")
  run("${CMAKE_COMMAND}" -S "${CONSUMER}" -B "${dir}" -G "${GENERATOR}" -DCMAKE_CXX_COMPILER=${CXX}
      "-DCMAKE_CXX_FLAGS=${sanitize_flags}" ${arg_UNPARSED_ARGUMENTS})
  run("${CMAKE_COMMAND}" --build "${dir}" --config "${CONFIG}" --parallel 4)
  run(${launcher} "${dir}/consumer${exe}" EXPECT "${expected_line}")
  if(NOT WINDOWS)
    file(READ "${dir}/hello.enc" tool_ciphertext)
    if(OPENSSL AND NOT tool_ciphertext STREQUAL openssl_ciphertext)
      message(FATAL_ERROR "the tool wrote \"${tool_ciphertext}\", openssl \"${openssl_ciphertext}\"")
    endif()
  endif()
  message(STATUS "${dir}: ${expected_line}")
endfunction()

# NAME:TYPE=VALUE of a CMakeCache.txt, as a list of NAME=VALUE, for the types
# a project or its user sets (not INTERNAL or STATIC).
function(cache_entries file out)
  file(STRINGS "${file}" lines REGEX "^[^#/][^:]*:[A-Z]+=")
  set(entries "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^:]+):([A-Z]+)=(.*)$")
      set(entry "${CMAKE_MATCH_1}=${CMAKE_MATCH_3}")
      if(NOT CMAKE_MATCH_2 MATCHES "^(INTERNAL|STATIC)$")
        list(APPEND entries "${entry}")
      endif()
    endif()
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${WORK}")
  run("${CMAKE_COMMAND}" --install "${BUILD}" --config "${CONFIG}" --prefix "${WORK}/installed")
  file(RENAME "${WORK}/installed" "${prefix}")
  set(files include/textdes/des.h include/textdes/textdes.h include/textdes/options.h include/textdes/status.h
            include/textdes/identify.h include/textdes/textdes_export.h
            include/textdes/version.h ${LIBDIR}/cmake/${PACKAGE}/${PACKAGE}Config.cmake
            ${LIBDIR}/cmake/${PACKAGE}/${PACKAGE}ConfigVersion.cmake
            ${LIBDIR}/cmake/${PACKAGE}/${PACKAGE}ToolTargets.cmake ${LIBDIR}/qt${QT_MAJOR}/mkspecs/modules/qt_textdes.pri)
  if(WINDOWS)
    list(APPEND files bin/textdes${SUFFIX}.dll ${LIBDIR}/libtextdes${SUFFIX}.dll.a ${LIBDIR}/textdes${SUFFIX}.lib
         include/textdes/textdes_c.h bin/textdes${SUFFIX}.exe bin/${QT_DLL} README-Windows.txt)
    if(EXISTS "${prefix}/${LIBDIR}/pkgconfig")
      message(FATAL_ERROR "a .pc file on Windows, where Qt has none for it to require")
    endif()
  else()
    list(APPEND files ${LIBDIR}/pkgconfig/textdes${SUFFIX}.pc ${LIBDIR}/libtextdes${SUFFIX}.so bin/textdes${SUFFIX}
         include/textdes/textdes_c.h ${LIBDIR}/qt${QT_MAJOR}/mkspecs/features/textdes_run_path.prf)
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
  consumer("${build}" -DCMAKE_BUILD_TYPE=${CONFIG} ${where} -DTEXTDES_PACKAGE=${PACKAGE})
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
elseif(STEP STREQUAL "qmake")
  set(build "${WORK}/qmake-consumer")
  file(REMOVE_RECURSE "${build}")
  file(MAKE_DIRECTORY "${build}")
  set(ENV{QMAKEPATH} "${prefix}/${LIBDIR}/qt${QT_MAJOR}")
  run("${CMAKE_COMMAND}" -E chdir "${build}" "${QMAKE}" "QMAKE_CXX=${CXX}" "QMAKE_LINK=${CXX}"
      "QMAKE_CXXFLAGS+=${sanitize_flags}" "QMAKE_LFLAGS+=${sanitize_flags}" "${CONSUMER}/../qmake/consumer.pro")
  run(make -C "${build}" --no-print-directory)
  # The module's run path finds the library outside the system's folders.
  unset(ENV{LD_LIBRARY_PATH})
  run("${build}/consumer" EXPECT "${expected_line}")
  message(STATUS "qmake: ${expected_line}")
elseif(STEP STREQUAL "subdirectory")
  # No build type given: the subproject must leave it empty.
  set(build "${WORK}/subdirectory-consumer")
  file(REMOVE_RECURSE "${build}")
  consumer("${build}" "-DWITH_TEXTDES_SOURCE=${SOURCE}" -DTEXTDES_QT_MAJOR=${QT_MAJOR})
  # What the consumer's cache holds that the package's consumer's does not
  # (the cmake step's, built from the same CMakeLists.txt), or holds
  # otherwise, must be textdes's own options or the consumer's way to it.
  cache_entries("${WORK}/cmake-consumer/CMakeCache.txt" package_entries)
  cache_entries("${build}/CMakeCache.txt" entries)
  set(foreign "")
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "^[^=]+" name "${entry}")
    if(name STREQUAL "CMAKE_BUILD_TYPE")
      if(NOT entry STREQUAL "CMAKE_BUILD_TYPE=")
        list(APPEND foreign "${entry}")
      endif()
    elseif(NOT entry IN_LIST package_entries AND NOT name MATCHES "^(TEXTDES_|TextDes_|WITH_TEXTDES_)")
      list(APPEND foreign "${entry}")
    endif()
  endforeach()
  if(foreign)
    string(REPLACE ";" "\n  " foreign "${foreign}")
    message(FATAL_ERROR "textdes as a subproject set these in the consumer's cache:\n  ${foreign}")
  endif()
  execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" -N WORKING_DIRECTORY "${build}" OUTPUT_VARIABLE listed)
  if(NOT listed MATCHES "\nTotal Tests: 1\n")
    message(FATAL_ERROR "the consumer's ctest has more than its own test:\n${listed}")
  endif()
elseif(STEP STREQUAL "fetchcontent")
  # The source tree as it stands, tracked files and new ones, as a repository
  # of one commit, which FetchContent clones.
  set(repository "${WORK}/fetchcontent-repository")
  set(build "${WORK}/fetchcontent-consumer")
  file(REMOVE_RECURSE "${repository}" "${build}")
  file(MAKE_DIRECTORY "${repository}")
  find_program(GIT git REQUIRED)
  execute_process(COMMAND "${GIT}" -C "${SOURCE}" ls-files --cached --others --exclude-standard
                  OUTPUT_VARIABLE listed RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${SOURCE} is no git clone")
  endif()
  string(REPLACE "\n" ";" listed "${listed}")
  set(files "")
  foreach(file IN LISTS listed)
    if(EXISTS "${SOURCE}/${file}" AND NOT IS_DIRECTORY "${SOURCE}/${file}")
      string(APPEND files "${file}\n")
    endif()
  endforeach()
  file(WRITE "${WORK}/fetchcontent-files.txt" "${files}")
  run("${CMAKE_COMMAND}" -E chdir "${SOURCE}" "${CMAKE_COMMAND}" -E tar cf "${WORK}/fetchcontent.tar"
      "--files-from=${WORK}/fetchcontent-files.txt")
  run("${CMAKE_COMMAND}" -E chdir "${repository}" "${CMAKE_COMMAND}" -E tar xf "${WORK}/fetchcontent.tar")
  run("${GIT}" -C "${repository}" init -q -b main)
  run("${GIT}" -C "${repository}" add -A)
  run("${GIT}" -C "${repository}" -c user.name=textdes -c user.email=textdes@localhost commit -q -m "as it stands")
  consumer("${build}" "-DWITH_TEXTDES_GIT=${repository}" -DWITH_TEXTDES_GIT_TAG=main -DTEXTDES_QT_MAJOR=${QT_MAJOR})
elseif(STEP STREQUAL "static")
  set(build "${WORK}/static-build")
  set(static_prefix "${WORK}/static-prefix")
  file(REMOVE_RECURSE "${build}" "${static_prefix}")
  run("${CMAKE_COMMAND}" -S "${SOURCE}" -B "${build}" -G "${GENERATOR}" -DCMAKE_CXX_COMPILER=${CXX}
      -DCMAKE_BUILD_TYPE=${CONFIG} "-DCMAKE_CXX_FLAGS=${sanitize_flags}" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF
      -DTEXTDES_BUILD_BENCHMARKS=OFF -DTEXTDES_QT_MAJOR=${QT_MAJOR})
  run("${CMAKE_COMMAND}" --build "${build}" --config "${CONFIG}" --parallel 4)
  run("${CMAKE_COMMAND}" --install "${build}" --config "${CONFIG}" --prefix "${static_prefix}")
  file(GLOB shared "${static_prefix}/${LIBDIR}/libtextdes*.so*")
  if(shared OR NOT EXISTS "${static_prefix}/${LIBDIR}/libtextdes${SUFFIX}.a")
    message(FATAL_ERROR "the static install holds no libtextdes${SUFFIX}.a, or a shared library: ${shared}")
  endif()
  consumer("${WORK}/static-consumer" -DCMAKE_BUILD_TYPE=${CONFIG} "-DCMAKE_PREFIX_PATH=${static_prefix}"
           -DTEXTDES_PACKAGE=${PACKAGE})
  execute_process(COMMAND readelf -d "${WORK}/static-consumer/consumer" OUTPUT_VARIABLE dynamic)
  if(dynamic MATCHES "libtextdes")
    message(FATAL_ERROR "the consumer of the static install needs a shared libtextdes")
  endif()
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
  # Notepad's UTF-8 with a byte-order mark and CR LF line ends, counted in
  # bytes: a lone LF, or a CR LF pair split across two bytes' hex, shows.
  file(READ "${top}/README-Windows.txt" readme HEX)
  if(NOT readme MATCHES "^efbbbf" OR readme MATCHES "^efbbbfefbbbf")
    message(FATAL_ERROR "README-Windows.txt does not begin with one UTF-8 byte-order mark")
  endif()
  string(REGEX MATCHALL ".." bytes "${readme}")
  list(FILTER bytes INCLUDE REGEX "^0[ad]$")
  list(JOIN bytes "" ends)
  string(REPLACE "0d0a" "" lone "${ends}")
  if(NOT ends MATCHES "0d0a" OR NOT lone STREQUAL "")
    message(FATAL_ERROR "README-Windows.txt does not end each line with CR LF")
  endif()
  # Each file of the zip is in its table.
  file(GLOB_RECURSE zipped RELATIVE "${top}" "${top}/*")
  file(READ "${top}/README-Windows.txt" readme_text)
  foreach(name IN LISTS zipped)
    get_filename_component(file_name "${name}" NAME)
    get_filename_component(folder "${name}" DIRECTORY)
    if(folder MATCHES "^(include/textdes|lib/cmake/)" OR file_name STREQUAL "README-Windows.txt")
      continue()
    endif()
    string(FIND "${readme_text}" "${file_name}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "README-Windows.txt does not name ${name}, which the zip holds")
    endif()
  endforeach()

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
