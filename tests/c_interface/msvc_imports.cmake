# SPDX-License-Identifier: MIT
#
# The MSVC-ABI consumer imports from DLL and KERNEL32.dll alone: no C
# runtime, no Qt, no MinGW DLL.
#   cmake -DPROGRAM=<exe> -DREADOBJ=<llvm-readobj> -DDLL=<textdes.dll> -P msvc_imports.cmake
execute_process(COMMAND "${READOBJ}" --coff-imports "${PROGRAM}" OUTPUT_VARIABLE imports RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READOBJ} failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "\n *Name: [^\n]+" names "${imports}")
list(TRANSFORM names REPLACE "^\n *Name: " "")
if(NOT names STREQUAL "${DLL};KERNEL32.dll")
  message(FATAL_ERROR "${PROGRAM} imports ${names}, not ${DLL} and KERNEL32.dll alone:\n${imports}")
endif()
message(STATUS "${PROGRAM} imports ${names}")
