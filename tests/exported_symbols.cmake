# Fails unless the shared library exports the DES class's own symbols and no
# others. Run as: cmake -DLIBRARY=<path> -DNM=<nm> -P exported_symbols.cmake
execute_process(COMMAND "${NM}" -DC --defined-only "${LIBRARY}"
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()

string(REPLACE "\n" ";" lines "${symbols}")
set(own 0)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  # "<address> <type> <demangled name>"
  string(REGEX REPLACE "^[0-9a-fA-F]+ [A-Za-z] " "" name "${line}")
  if(name MATCHES "^(DES::|typeinfo for DES$|typeinfo name for DES$|vtable for DES$)")
    math(EXPR own "${own} + 1")
  else()
    message(SEND_ERROR "exported but not part of the DES class: ${name}")
  endif()
endforeach()
if(own EQUAL 0)
  message(FATAL_ERROR "no DES symbols exported from ${LIBRARY}")
endif()
message(STATUS "${own} symbols exported, all of them the DES class's")
