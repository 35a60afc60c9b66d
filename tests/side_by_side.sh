#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# The Qt 5 and the Qt 6 builds installed into one prefix: the files both
# install must be the same, and each package must still be found and work
# from there. Usage: tests/side_by_side.sh QT5_BUILD QT6_BUILD
set -euo pipefail
qt5_build=$1 qt6_build=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$qt5_build" --prefix "$work/qt5" >/dev/null
cmake --install "$qt6_build" --prefix "$work/qt6" >/dev/null
shared=$(comm -12 <(cd "$work/qt5" && find . -type f | sort) <(cd "$work/qt6" && find . -type f | sort))
for file in $shared; do
  cmp -s "$work/qt5/$file" "$work/qt6/$file" || { echo "both builds install $file, differently" >&2; exit 1; }
done

cmake --install "$qt5_build" --prefix "$work/prefix" >/dev/null
cmake --install "$qt6_build" --prefix "$work/prefix" >/dev/null
declare -A needs=([TextDes]="libtextdes.so.0 libQt5Core.so.5" [TextDesQt6]="libtextdes-qt6.so.0 libQt6Core.so.6")
for package in TextDes TextDesQt6; do
  cmake -S "$source_dir/examples/consumer" -B "$work/$package" -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DTEXTDES_PACKAGE=$package >/dev/null
  cmake --build "$work/$package" >/dev/null
  needed=$(readelf -d "$work/$package/consumer" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
  for library in ${needs[$package]}; do
    grep -qx "$library" <<<"$needed" || { echo "the $package consumer does not link $library" >&2; exit 1; }
  done
  lines=$("$work/$package/consumer")
  expected=$'Hello -> 8SoGNgjKSVI= -> Hello\nwith a wrong key: bad decrypt: wrong key or IV, or damaged ciphertext'
  [[ $lines == "$expected" ]] || { echo "$package consumer printed: $lines" >&2; exit 1; }
done

# One project that finds both packages, as Qt allows with its versionless
# names off: each namespace in LINKS gets a program linking <name>::textdes,
# which prints the file of the library it loaded and its Qt's version, and
# the tool <name>::textdes-tool names a file; PACKAGES is the order of the
# find_package calls.
mkdir -p "$work/both"
cat >"$work/both/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(BothQts LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
set(QT_NO_CREATE_VERSIONLESS_TARGETS ON)
foreach(package IN LISTS PACKAGES)
  find_package(${package} 0.1 REQUIRED)
endforeach()
foreach(namespace IN LISTS LINKS)
  add_executable(${namespace} main.cpp)
  target_link_libraries(${namespace} PRIVATE ${namespace}::textdes)
  file(GENERATE OUTPUT ${namespace}.tool CONTENT "$<TARGET_FILE_NAME:${namespace}::textdes-tool>")
endforeach()
CMAKE
cat >"$work/both/main.cpp" <<'CPP'
#include <textdes/textdes_c.h>
#include <QtGlobal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

int main()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&textdes_version), &info) == 0 || info.dli_fname == nullptr)
        return 1;
    const char* slash = std::strrchr(info.dli_fname, '/');
    std::printf("%s %s Qt %s\n", slash ? slash + 1 : info.dli_fname, textdes_version(), qVersion());
    return 0;
}
CPP
declare -A loads=([TextDes]="libtextdes.so.0 0.1.0 Qt 5." [TextDesQt6]="libtextdes-qt6.so.0 0.1.0 Qt 6.")
declare -A tools=([TextDes]=textdes [TextDesQt6]=textdes-qt6)
# both ORDER [-Dname=value...]: configures and builds a project finding the
# packages in ORDER ("A;B") and linking the namespaces of LINKS (the same
# unless given), then checks what each program loads and each tool is.
both() {
  local order=$1 links=$2 build
  shift 2
  build="$work/both-${order//;/-}-${links//;/-}$*"
  cmake -S "$work/both" -B "$build" -DCMAKE_PREFIX_PATH="$work/prefix" "-DPACKAGES=$order" "-DLINKS=$links" \
    "$@" >"$build.log" 2>&1 || { cat "$build.log" >&2; echo "finding $order failed" >&2; exit 1; }
  cmake --build "$build" >>"$build.log" 2>&1 || { cat "$build.log" >&2; exit 1; }
  local namespace package
  for namespace in ${links//;/ }; do
    package=$namespace
    [[ $order == TextDesQt6 ]] && package=TextDesQt6
    loaded=$("$build/$namespace")
    [[ $loaded == "${loads[$package]}"* ]] || {
      echo "finding $order: $namespace::textdes loads \"$loaded\", not ${loads[$package]}" >&2; exit 1; }
    [[ $(cat "$build/$namespace.tool") == "${tools[$package]}" ]] || {
      echo "finding $order: $namespace::textdes-tool is $(cat "$build/$namespace.tool")" >&2; exit 1; }
  done
}
both "TextDes;TextDesQt6" "TextDes;TextDesQt6"
both "TextDesQt6;TextDes" "TextDes;TextDesQt6" -DTEXTDES_QT6_NO_ALIAS=ON
# TextDesQt6 alone still names its targets TextDes:: too.
both "TextDesQt6" "TextDes;TextDesQt6"
# Found first, TextDesQt6 took TextDes::textdes: TextDes says so and stops.
if cmake -S "$work/both" -B "$work/both-alias-first" -DCMAKE_PREFIX_PATH="$work/prefix" \
  "-DPACKAGES=TextDesQt6;TextDes" "-DLINKS=TextDesQt6" >"$work/both-alias-first.log" 2>&1; then
  echo "TextDes found after TextDesQt6 took TextDes::textdes, without a word" >&2; exit 1
fi
# CMake wraps the message's lines.
tr -s ' \n' '  ' <"$work/both-alias-first.log" | grep -q "Link TextDesQt6::textdes for Qt 6" || {
  cat "$work/both-alias-first.log" >&2; echo "TextDes after TextDesQt6 failed without saying why" >&2; exit 1; }

for tool in textdes textdes-qt6; do
  out=$(TEXTDES_KEY=8bytekey TEXTDES_IV=initvect "$work/prefix/bin/$tool" encrypt Hello)
  [[ $out == "8SoGNgjKSVI=" ]] || { echo "$tool printed: $out" >&2; exit 1; }
done
echo "side by side: $(echo "$shared" | wc -w) shared files identical; TextDes and TextDesQt6 consumers, one project" \
  "finding both in either order, and both tools work"
