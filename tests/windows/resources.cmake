# SPDX-License-Identifier: MIT
#
# Reads a Windows binary's resources back with windres, and its PE header
# with objdump: a version resource of the project's version, name and
# licence; for a program, the image version and a manifest with UTF-8 as its
# code page and long paths.
#   cmake -DBINARY=<exe|dll> -DWINDRES=<windres> -DOBJDUMP=<objdump> -DVERSION=<x.y.z> [-DPROGRAM=ON] -P resources.cmake
execute_process(COMMAND "${WINDRES}" -i "${BINARY}" -O rc OUTPUT_VARIABLE resources RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${WINDRES} cannot read the resources of ${BINARY}")
endif()
get_filename_component(file_name "${BINARY}" NAME)
string(REPLACE "." "," dotted "${VERSION}")
set(expected
  "FILEVERSION ${dotted}"
  "VALUE \"FileVersion\", \"${VERSION}\""
  "VALUE \"ProductVersion\", \"${VERSION}\""
  "VALUE \"ProductName\", \"textdes\""
  "VALUE \"OriginalFilename\", \"${file_name}\""
  "MIT License"
)
if(PROGRAM)
  list(APPEND expected
    "<activeCodePage xmlns=\"\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\"\">UTF-8</activeCodePage>"
    "<longPathAware xmlns=\"\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\"\">true</longPathAware>")
endif()
string(REPLACE ", " "," compact "${resources}")
foreach(line IN LISTS expected)
  string(REPLACE ", " "," wanted "${line}")
  string(FIND "${compact}" "${wanted}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${file_name} lacks ${line}")
  endif()
endforeach()
string(REGEX MATCHALL "VALUE \"[A-Za-z]+\", \"[^\"]*\"|FILEVERSION [0-9, ]+|<(activeCodePage|longPathAware)[^\n]*"
       shown "${resources}")
list(JOIN shown "\n  " shown)
message(STATUS "${file_name}:\n  ${shown}")

if(PROGRAM)
  execute_process(COMMAND "${OBJDUMP}" -p "${BINARY}" OUTPUT_VARIABLE headers)
  string(REGEX MATCH "MajorImageVersion\t+([0-9]+)\nMinorImageVersion\t+([0-9]+)" image "${headers}")
  set(image_version "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
  string(REGEX MATCH "^[0-9]+\\.[0-9]+" major_minor "${VERSION}")
  if(NOT image_version STREQUAL major_minor)
    message(SEND_ERROR "${file_name}'s image version is ${image_version}, not ${major_minor}")
  endif()
  message(STATUS "image version ${image_version}")
endif()
