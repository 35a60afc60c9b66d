# SPDX-License-Identifier: MIT
#
# Checks the Windows export macro: the header chooses dllexport and
# dllimport, the DLL exports the member, and the caller's object file reaches
# it through the import table (the __imp_ pointer that only dllimport gives).
set(symbol _ZN3DES11getInstanceEv)

file(READ "${HEADER}" header)
foreach(attribute "__declspec(dllexport)" "__declspec(dllimport)")
  string(FIND "${header}" "${attribute}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the export header has no ${attribute}")
  endif()
endforeach()

execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}" OUTPUT_VARIABLE table)
string(FIND "${table}" "${symbol}" exported)
if(exported EQUAL -1)
  message(FATAL_ERROR "the DLL does not export ${symbol}:\n${table}")
endif()

execute_process(COMMAND "${NM}" ${CALLER_OBJECTS} OUTPUT_VARIABLE caller)
if(NOT caller MATCHES "U __imp_${symbol}")
  message(FATAL_ERROR "the caller does not import ${symbol} through dllimport:\n${caller}")
endif()
