# SPDX-License-Identifier: MIT
#
# Checks the built shared library from outside: it exports the DES class's own
# symbols and the reporting API's, no others, and all of the API's; and it
# does not depend on OpenSSL, which only the tests use. Run as:
#   cmake -DLIBRARY=<path> -DNM=<nm> -DOBJDUMP=<objdump> -P library_interface.cmake
cmake_minimum_required(VERSION 3.16) # IN_LIST
execute_process(COMMAND "${NM}" -DC --defined-only "${LIBRARY}"
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()

# The reporting API's functions, as nm -C writes them.
set(api_functions
  "textdes::statusText(textdes::Status)"
  "textdes::Key::fromText(QString const&, QString const&)"
  "textdes::Key::fromBytes(QByteArray const&, QByteArray const&)"
  "textdes::Key::fromPassphrase(QByteArray const&, int, textdes::PassphraseOptions const&)"
  "textdes::Key::~Key()"
  "textdes::encryptText(textdes::Key const&, QString const&, textdes::Options const&)"
  "textdes::encryptBytes(textdes::Key const&, QByteArray const&, textdes::Options const&)"
  "textdes::decryptBytes(textdes::Key const&, QString const&, textdes::Options const&)"
  "textdes::decryptText(textdes::Key const&, QString const&, textdes::Options const&)"
  "textdes::encryptFile(textdes::Key const&, QString const&, QString const&, textdes::Options const&)"
  "textdes::encryptFile(textdes::Key const&, QString const&, textdes::Options const&)"
  "textdes::decryptFile(textdes::Key const&, QString const&, QString const&, textdes::Options const&)"
  "textdes::decryptFile(textdes::Key const&, QString const&, textdes::Options const&)"
)

string(REPLACE "\n" ";" lines "${symbols}")
set(own 0)
set(api_found "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  # "<address> <type> <demangled name>"
  string(REGEX REPLACE "^[0-9a-fA-F]+ [A-Za-z] " "" name "${line}")
  if(name MATCHES "^(DES::|typeinfo for DES$|typeinfo name for DES$|vtable for DES$)")
    math(EXPR own "${own} + 1")
  elseif(name IN_LIST api_functions)
    list(APPEND api_found "${name}")
  else()
    message(SEND_ERROR "exported but neither the DES class nor the reporting API: ${name}")
  endif()
endforeach()
if(own EQUAL 0)
  message(FATAL_ERROR "no DES symbols exported from ${LIBRARY}")
endif()
foreach(function IN LISTS api_functions)
  if(NOT function IN_LIST api_found)
    message(SEND_ERROR "the reporting API's ${function} is not exported")
  endif()
endforeach()
list(LENGTH api_found api_count)
message(STATUS "${own} symbols of the DES class and ${api_count} of the reporting API exported, no others")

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
