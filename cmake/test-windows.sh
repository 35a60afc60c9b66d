#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# The library, the tool and the whole suite cross-built for 64-bit Windows
# with MinGW-w64 against QtCore built for Windows (cmake/windows-deps.sh,
# cached), with OpenSSL's libcrypto and command built the same way as the
# tests' oracle; then the suite run under Wine, in a Wine prefix of its own
# with one wineserver kept up for the whole run.
#   cmake/test-windows.sh 5|6 BUILD JOBS
set -euo pipefail
major=$1 build=$2 jobs=$3

qt=$(JOBS=$jobs bash cmake/windows-deps.sh "qt$major" "$build/deps")
openssl=$(JOBS=$jobs bash cmake/windows-deps.sh openssl "$build/deps")

echo "Building everything for Windows in $build/ (MinGW-w64, Qt $major)"
bash cmake/quietly.sh "$build/logs/configure.log" cmake -S . -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" "-DTEXTDES_WINDOWS_PREFIXES=$qt;$openssl" \
  -DCMAKE_BUILD_TYPE=Release -DTEXTDES_WARNINGS_AS_ERRORS=ON -DTEXTDES_QT_MAJOR="$major" -DTEXTDES_CORE_ONLY=OFF \
  -DTEXTDES_GTEST_SOURCE_DIR=/usr/src/googletest -DTEXTDES_BUILD_BENCHMARKS=OFF -DOPENSSL_USE_STATIC_LIBS=ON \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
bash cmake/quietly.sh --progress "$build/logs/build.log" cmake --build "$build" --parallel "$jobs"

export WINEPREFIX=$PWD/$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -p
/usr/lib/wine/wine64 wineboot --init 2>/dev/null
status=0
bash cmake/run-tests.sh "$build" "$jobs" || status=$?
/usr/lib/wine/wineserver -k || true
exit $status
