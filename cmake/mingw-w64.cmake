# SPDX-License-Identifier: MIT
#
# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread
# model, for std::thread), programs run under Wine. Linked statically, so that
# a program or DLL needs no MinGW runtime DLL beside it.
#
# TEXTDES_WINDOWS_PREFIXES: the installs to find packages in (QtCore and
# OpenSSL built for Windows, see cmake/windows-deps.sh), searched as roots.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TEXTDES_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Try-compiles see the same roots.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TEXTDES_WINDOWS_PREFIXES)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

find_program(TEXTDES_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(TEXTDES_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${TEXTDES_WINE}")
endif()
