#!/usr/bin/env bash
# Installs the Debian packages that building and testing textdes need, when any
# is missing. As root it runs apt-get itself; otherwise it prints the command
# to run and fails, so nothing half-configured is built. With the argument
# "windows" it installs what the Windows cross build needs instead.
set -euo pipefail

if [[ ${1:-} == windows ]]; then
  packages=(
    cmake make
    g++-mingw-w64-x86-64   # the MinGW-w64 cross compiler
    wine64                 # runs the Windows test programs
    googletest             # GoogleTest's sources, built for Windows
  )
else
packages=(
  cmake g++ make       # toolchain
  qtbase5-dev          # Qt 5 Core, the library's one dependency
  qt6-base-dev         # Qt 6 Core, for the Qt 6 build
  libgtest-dev libgmock-dev  # tests
  libbenchmark-dev     # benchmarks (built with the tests)
  libssl-dev openssl   # OpenSSL libcrypto and command, the tests' independent oracle
  pkg-config           # the test of the installed pkg-config file
  strace               # the tool's test of the files one run opens
  time                 # GNU time: the tool's peak memory in make bench
  clang libclang-rt-14-dev   # libFuzzer, for make fuzz
)
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "textdes needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
