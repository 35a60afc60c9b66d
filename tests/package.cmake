# SPDX-License-Identifier: MIT
#
# Installs textdes into a folder of the build tree, moves the install (it must
# work from wherever it lands) and consumes it as a user would. One step per
# run, STEP being one of:
#   install     cmake --install into WORK/installed, then move it to WORK/prefix
#   cmake       build examples/consumer with find_package(TextDes) and run it
#   pkg-config  compile examples/consumer/main.cpp with pkg-config's flags, run it
#   tool        run the installed textdes tool
# Other variables: BUILD (the build tree), CONSUMER (examples/consumer), LIBDIR
# (the install's library folder, relative), CXX, GENERATOR, CONFIG, PACKAGE
# and SUFFIX (TextDes and "" for the Qt 5 build, TextDesQt6 and -qt6 for Qt 6),
# SANITIZE, the sanitizers the library was built with (its consumers need
# their runtime too).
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

set(expected_line "Hello -> 8SoGNgjKSVI= -> Hello\nwith a wrong key: bad decrypt: wrong key or IV, or damaged ciphertext\n")

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${WORK}")
  run("${CMAKE_COMMAND}" --install "${BUILD}" --config "${CONFIG}" --prefix "${WORK}/installed")
  file(RENAME "${WORK}/installed" "${prefix}")
  foreach(path include/textdes/des.h include/textdes/textdes.h include/textdes/status.h include/textdes/textdes_export.h
               ${LIBDIR}/cmake/${PACKAGE}/${PACKAGE}Config.cmake ${LIBDIR}/cmake/${PACKAGE}/${PACKAGE}ConfigVersion.cmake
               ${LIBDIR}/pkgconfig/textdes${SUFFIX}.pc ${LIBDIR}/libtextdes${SUFFIX}.so bin/textdes${SUFFIX})
    if(NOT EXISTS "${prefix}/${path}")
      message(FATAL_ERROR "not installed: ${path}")
    endif()
  endforeach()
elseif(STEP STREQUAL "cmake")
  set(build "${WORK}/cmake-consumer")
  run("${CMAKE_COMMAND}" -S "${CONSUMER}" -B "${build}" -G "${GENERATOR}" -DCMAKE_CXX_COMPILER=${CXX}
      -DCMAKE_BUILD_TYPE=${CONFIG} "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_FLAGS=${sanitize_flags}"
      -DTEXTDES_PACKAGE=${PACKAGE})
  run("${CMAKE_COMMAND}" --build "${build}" --config "${CONFIG}")
  run("${build}/consumer" EXPECT "${expected_line}")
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
  run("${prefix}/bin/textdes${SUFFIX}" encrypt Hello EXPECT "8SoGNgjKSVI=\n")
else()
  message(FATAL_ERROR "unknown STEP \"${STEP}\"")
endif()
