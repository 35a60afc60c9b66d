#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# QtCore (Qt 5 or Qt 6) and OpenSSL cross-built for 64-bit Windows with
# MinGW-w64 from Debian's own source packages, for the Windows build and its
# test oracle. Each is installed once into a cache outside the clone, keyed
# on the source version, the compiler and the configure flags, and reused
# from there; the installs can be moved. Prints the install's folder.
#   cmake/windows-deps.sh qt5|qt6|openssl WORK
# WORK holds the sources and the build while one is made (removed after).
# TEXTDES_CACHE chooses the cache (/var/cache/textdes, or ~/.cache/textdes
# where that cannot be written).
set -euo pipefail

what=${1:?qt5, qt6 or openssl}
work=$(realpath -m "${2:?a work folder}")
jobs=${JOBS:-2}
triple=x86_64-w64-mingw32

if [[ -z ${TEXTDES_CACHE:-} ]]; then
  TEXTDES_CACHE=/var/cache/textdes
  mkdir -p "$TEXTDES_CACHE" 2>/dev/null && [[ -w $TEXTDES_CACHE ]] ||
    TEXTDES_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/textdes
fi
mkdir -p "$TEXTDES_CACHE" "$work"

# apt with a deb-src copy of this machine's own entries, in a state of its
# own, so the system's sources and lists stay as they are.
apt_dir=$work/apt
apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1
  -o APT::Sandbox::User=root)
apt_ready() {
  [[ -d $apt_dir/lists ]] && return
  mkdir -p "$apt_dir"/{sources.list.d,lists/partial,cache/archives/partial}
  for sources in /etc/apt/sources.list.d/*.sources; do
    sed -E 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_dir/sources.list.d/$(basename "$sources")"
  done
  if [[ -f /etc/apt/sources.list ]]; then
    sed -nE 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list.d/lines.list"
  fi
  apt-get -q "${apt_options[@]}" update >"$work/apt-update.log" 2>&1 ||
    { cat "$work/apt-update.log" >&2; exit 1; }
}
# The versions to take, best first: the installed development package's
# (the host's own Qt, the tests' libcrypto), then the newest to the oldest.
source_versions() {
  local installed all
  installed=$(dpkg-query -W -f='${source:Version}' "$2" 2>/dev/null || true)
  all=$(apt-cache "${apt_options[@]}" showsrc "$1" | sed -n 's/^Version: //p' | sort -rV | uniq)
  if [[ -n $installed ]] && grep -qxF "$installed" <<<"$all"; then
    echo "$installed"
  fi
  grep -vxF "${installed:-none}" <<<"$all" || true
}

# The mkspec and OpenSSL's Configure name tools by one prefix: a folder of
# links to the POSIX thread model's gcc and g++ (std::thread) under it.
links=$work/links
make_links() {
  mkdir -p "$links"
  for tool in /usr/bin/$triple-*; do
    ln -sf "$tool" "$links/$(basename "$tool")"
  done
  ln -sf "/usr/bin/$triple-gcc-posix" "$links/$triple-gcc"
  ln -sf "/usr/bin/$triple-g++-posix" "$links/$triple-g++"
}

case $what in
qt5)
  package=qtbase-opensource-src
  binary=qtbase5-dev
  flags="-release -shared -nomake examples -nomake tests -no-gui -no-widgets -no-dbus -no-opengl -no-icu
         -no-openssl -qt-zlib -qt-pcre -qt-doubleconversion QMAKE_LFLAGS_DLL+=-static" ;;
qt6)
  package=qt6-base
  binary=qt6-base-dev
  flags="-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
         -DFEATURE_gui=OFF -DFEATURE_widgets=OFF -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_sql=OFF
         -DFEATURE_xml=OFF -DFEATURE_testlib=OFF -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF
         -DFEATURE_opengl=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF -DFEATURE_system_zlib=OFF
         -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF -DFEATURE_zstd=OFF
         -DCMAKE_SHARED_LINKER_FLAGS=-static -DCMAKE_EXE_LINKER_FLAGS=-static" ;;
openssl)
  package=openssl
  binary=libssl-dev
  # The legacy provider (single DES) built into libcrypto, no DLL to find.
  flags="mingw64 no-shared no-module no-tests -static" ;;
*)
  echo "windows-deps.sh: qt5, qt6 or openssl, not \"$what\"" >&2
  exit 2 ;;
esac

apt_ready
mapfile -t versions < <(source_versions "$package" "$binary")
[[ ${#versions[@]} -gt 0 && -n ${versions[0]} ]] || { echo "windows-deps.sh: no source package $package" >&2; exit 1; }
compiler=$("$triple-g++-posix" --version | head -1)
prefix_of() {
  local key
  key=$(printf '%s\n' "$1" "$compiler" $flags | sha256sum | cut -c1-12)
  echo "$TEXTDES_CACHE/$what-${1//[:+~]/_}-gcc$("$triple-g++-posix" -dumpfullversion)-$key"
}
for version in "${versions[@]}"; do
  if [[ -f $(prefix_of "$version")/.complete ]]; then
    prefix_of "$version"
    exit 0
  fi
done

# The first version whose sources can be fetched: a mirror may lack one.
start=$SECONDS
make_links
for version in "${versions[@]}"; do
  rm -rf "$work/src"
  mkdir -p "$work/src"
  if (cd "$work/src" && apt-get -q "${apt_options[@]}" source "$package=$version") >>"$work/source.log" 2>&1; then
    break
  fi
  version=""
done
[[ -n $version ]] || { cat "$work/source.log" >&2; exit 1; }
prefix=$(prefix_of "$version")
exec 9>"$prefix.lock"
flock 9
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi
echo "Building $what $version for Windows into $prefix (once; $jobs jobs)" >&2
rm -rf "$prefix"
src=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d | head -1)
log=$work/build-$what.log

build() {
  case $what in
  qt5)
    cd "$src"
    # shellcheck disable=SC2086
    ./configure -prefix "$prefix" -opensource -confirm-license -platform linux-g++ -xplatform win32-g++ \
      -device-option CROSS_COMPILE="$links/$triple-" $flags
    cd src
    ../bin/qmake -o Makefile src.pro
    # rcc only because Qt5Core's CMake files want bin/rcc to exist.
    make -j"$jobs" sub-corelib sub-winmain sub-rcc
    make sub-corelib-install_subtargets sub-winmain-install_subtargets sub-moc-install_subtargets \
      sub-rcc-install_subtargets
    cd ..
    make sub-qmake-qmake-aux-pro-install_subtargets install_mkspecs
    ;;
  qt6)
    cat >"$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
    # The host's Qt 6 of the same version gives moc and rcc.
    # shellcheck disable=SC2086
    cmake -S "$src" -B "$work/qt6-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DQT_HOST_PATH=/usr \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake $flags
    cmake --build "$work/qt6-build" --parallel "$jobs"
    cmake --install "$work/qt6-build"
    ;;
  openssl)
    cd "$src"
    # shellcheck disable=SC2086
    ./Configure $flags --cross-compile-prefix="$links/$triple-" --prefix="$prefix" --libdir=lib
    make -j"$jobs" build_libs build_programs
    make install_sw
    ;;
  esac
}
if ! (build) >"$log" 2>&1; then
  tail -50 "$log" >&2
  echo "windows-deps.sh: building $what failed; the whole log is $log" >&2
  exit 1
fi
touch "$prefix/.complete"
rm -rf "$work/src" "$work/qt6-build"
echo "Built $what in $((SECONDS - start)) s" >&2
echo "$prefix"
