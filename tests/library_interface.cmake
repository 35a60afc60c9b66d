# Checks the built shared library from outside: it exports the DES class's own
# symbols and no others, and it does not depend on OpenSSL, which only the
# tests use. Run as:
#   cmake -DLIBRARY=<path> -DNM=<nm> -DOBJDUMP=<objdump> -P library_interface.cmake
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

execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}"
                OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
foreach(entry IN LISTS needed)
  if(entry MATCHES "lib(crypto|ssl)")
    message(SEND_ERROR "the library must not depend on OpenSSL: ${entry}")
  endif()
endforeach()
message(STATUS "depends on: ${needed}")
