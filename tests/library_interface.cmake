# SPDX-License-Identifier: MIT
#
# Checks the built shared library from outside: it exports the DES class's own
# symbols, the reporting API's and the C interface's, no others, and all of
# the API's and the C interface's; and it
# does not depend on OpenSSL, which only the tests use. Run as:
#   cmake -DLIBRARY=<path> -DNM=<nm> -DOBJDUMP=<objdump> -P library_interface.cmake
# For a Windows DLL, the export table that objdump -p prints is read instead,
# its names demangled by CXXFILT; the DLLs it imports must be Windows' own
# and QT_DLL, so that no MinGW runtime DLL is needed beside it:
#   cmake -DLIBRARY=<dll> -DOBJDUMP=<objdump> -DCXXFILT=<c++filt> -DQT_DLL=<name> -P library_interface.cmake
cmake_minimum_required(VERSION 3.16) # IN_LIST
if(CXXFILT)
  execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}" COMMAND "${CXXFILT}"
                  OUTPUT_VARIABLE headers RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
  endif()
  # "[Ordinal/Name Pointer] Table" lists one "\t[ n] name" line per export.
  string(REPLACE "\n" ";" lines "${headers}")
  set(symbols "")
  set(in_table OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(in_table ON)
    elseif(in_table AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
      string(APPEND symbols "0 T ${CMAKE_MATCH_1}\n")
    else()
      set(in_table OFF)
    endif()
  endforeach()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
  list(TRANSFORM imports REPLACE "^DLL Name: " "")
  foreach(dll IN LISTS imports)
    string(TOLOWER "${dll}" lower)
    if(lower MATCHES "^(libstdc|libgcc|libwinpthread|libcrypto|libssl)")
      message(SEND_ERROR "the DLL needs ${dll} beside it")
    elseif(NOT (dll STREQUAL QT_DLL OR lower MATCHES "^(kernel32|msvcrt|advapi32|user32|ws2_32|api-ms-win-)"))
      message(SEND_ERROR "the DLL imports ${dll}, which is neither Windows' own nor ${QT_DLL}")
    endif()
  endforeach()
  message(STATUS "imports: ${imports}")
else()
  execute_process(COMMAND "${NM}" -DC --defined-only "${LIBRARY}"
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
  endif()
endif()

# The reporting API's functions, as nm -C writes them.
set(api_functions
  "textdes::statusText(textdes::Status)"
  "textdes::Key::fromText(QString const&, QString const&)"
  "textdes::Key::fromBytes(QByteArray const&, QByteArray const&)"
  "textdes::Key::fromPassphrase(QByteArray const&, int, textdes::PassphraseOptions const&)"
  "textdes::Key::Key(textdes::Key const&)"
  "textdes::Key::operator=(textdes::Key const&)"
  "textdes::Key::~Key()"
  "textdes::Key::status() const"
  "textdes::Key::isPassphrase() const"
  "textdes::encryptText(textdes::Key const&, QString const&, textdes::Options const&)"
  "textdes::encryptBytes(textdes::Key const&, QByteArray const&, textdes::Options const&)"
  "textdes::decryptBytes(textdes::Key const&, QString const&, textdes::Options const&)"
  "textdes::decryptText(textdes::Key const&, QString const&, textdes::Options const&)"
  "textdes::encryptToBytes(textdes::Key const&, QByteArray const&, textdes::Options const&)"
  "textdes::decryptFromBytes(textdes::Key const&, QByteArray const&, textdes::Options const&)"
  "textdes::deriveKey(QByteArray const&, int, textdes::PassphraseOptions const&)"
  "textdes::identify(QByteArray const&, textdes::KeyMaterial const&, textdes::IdentifyOptions const&)"
  "textdes::encryptFile(textdes::Key const&, QString const&, QString const&, textdes::Options const&, textdes::FileOptions const&)"
  "textdes::encryptFile(textdes::Key const&, QString const&, textdes::Options const&, textdes::FileOptions const&)"
  "textdes::decryptFile(textdes::Key const&, QString const&, QString const&, textdes::Options const&, textdes::FileOptions const&)"
  "textdes::decryptFile(textdes::Key const&, QString const&, textdes::Options const&, textdes::FileOptions const&)"
  "textdes::encryptStream(textdes::Key const&, QIODevice&, QIODevice&, textdes::Options const&, textdes::FileOptions const&)"
  "textdes::decryptStream(textdes::Key const&, QIODevice&, QIODevice&, textdes::Options const&, textdes::FileOptions const&)"
  "textdes::encryptByteArrays(textdes::Key const&, QList<QByteArray> const&, textdes::Options const&)"
  "textdes::encryptByteArrays(textdes::Key const&, QList<QByteArray> const&, QList<QByteArray> const&, textdes::Options const&)"
  "textdes::decryptByteArrays(textdes::Key const&, QList<QByteArray> const&, textdes::Options const&)"
  "textdes::decryptByteArrays(textdes::Key const&, QList<QByteArray> const&, QList<QByteArray> const&, textdes::Options const&)"
)

# Those that take a QStringList, which nm -C writes as such under Qt 5 and as
# QList<QString> under Qt 6: the one or the other.
set(text_list_functions
  "textdes::encryptTexts(textdes::Key const&, @list@, textdes::Options const&)"
  "textdes::decryptTexts(textdes::Key const&, @list@, textdes::Options const&)"
  "textdes::decryptToByteArrays(textdes::Key const&, @list@, textdes::Options const&)"
  "textdes::encryptTexts(textdes::Key const&, @list@, QList<QByteArray> const&, textdes::Options const&)"
  "textdes::decryptTexts(textdes::Key const&, @list@, QList<QByteArray> const&, textdes::Options const&)"
  "textdes::decryptToByteArrays(textdes::Key const&, @list@, QList<QByteArray> const&, textdes::Options const&)"
)
set(qt5_names ${text_list_functions})
list(TRANSFORM qt5_names REPLACE "@list@" "QStringList const&")
set(qt6_names ${text_list_functions})
list(TRANSFORM qt6_names REPLACE "@list@" "QList<QString> const&")
if("${symbols}" MATCHES "QList<QString> const&")
  list(APPEND api_functions ${qt6_names})
else()
  list(APPEND api_functions ${qt5_names})
endif()

# The C interface's functions, plain C names on every platform.
set(c_functions
  textdes_key_from_bytes textdes_key_from_text textdes_key_from_passphrase textdes_key_free
  textdes_encrypt_bytes textdes_encrypt_text textdes_decrypt_bytes textdes_decrypt_text
  textdes_encrypt_file textdes_decrypt_file textdes_free textdes_status_text textdes_version
  textdes_encrypt_byte_arrays textdes_encrypt_texts textdes_decrypt_byte_arrays textdes_decrypt_texts
  textdes_results_free
)
list(APPEND api_functions ${c_functions})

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
    message(SEND_ERROR "exported but neither the DES class, the reporting API nor the C interface: ${name}")
  endif()
endforeach()
if(own EQUAL 0)
  message(FATAL_ERROR "no DES symbols exported from ${LIBRARY}")
endif()
foreach(function IN LISTS api_functions)
  if(NOT function IN_LIST api_found)
    message(SEND_ERROR "${function} is not exported")
  endif()
endforeach()
list(LENGTH api_found api_count)
message(STATUS "${own} symbols of the DES class and ${api_count} of the reporting API and the C interface exported, no others")
if(CXXFILT)
  return()
endif()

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
