#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Installs the Debian packages that a make target needs, when any is missing.
# As root it runs apt-get itself, saying first in one line what it installs
# and why, then now and then how far it has come; otherwise it prints the
# command to run and fails, so nothing half-configured is built.
#   cmake/install-deps.sh SET...
# The sets: core (the library and the tool), test (the suite and the
# benchmarks), fuzz, windows (the cross build), format, instructions, bare
# (the bare machine test), deb (the Debian packages), docs (the API reference),
# abi (the interface check).
set -euo pipefail
source "$(dirname "$0")/progress.sh"

declare -A sets about
sets[core]="cmake g++ make qtbase5-dev openssl"       # and the openssl command for the demo
sets[test]="${sets[core]} qt6-base-dev qttools5-dev-tools qt6-l10n-tools libgtest-dev libgmock-dev libbenchmark-dev libssl-dev libgcrypt20-dev libbotan-2-dev pkg-config strace time default-jdk-headless python3 mono-mcs git php-cli mono-runtime python3-pycryptodome"
# qt6-base-dev: the Qt 6 build; qttools5-dev-tools, qt6-l10n-tools: lupdate,
# the translation template of each build, which the tests read; libgtest-dev, libgmock-dev: the tests;
# libbenchmark-dev: the benchmarks, built with the tests; libssl-dev: OpenSSL's
# libcrypto, the tests' independent oracle and a benchmark peer;
# libgcrypt20-dev, libbotan-2-dev: the other benchmark peers; pkg-config: the
# test of the installed .pc file and the peers' flags; strace: the tool's test
# of the files one run opens; time: GNU time, the tool's peak memory in make
# bench; default-jdk-headless: Java's own DES ciphers as a peer of the
# reporting API's modes; python3 (ctypes) and mono-mcs (the C# compiler,
# which brings mono-runtime): consumers of the C interface; git: the consumer
# that FetchContent builds from a repository of the tree; php-cli (PHP's
# openssl extension), mono-runtime (.NET's DES and TripleDES: mscorlib and
# Mono.Security, which mono-mcs brings without the rest of Mono) and
# python3-pycryptodome: the reporting API's peers in tests/peers/.
sets[fuzz]="${sets[core]} clang libclang-rt-14-dev"   # libFuzzer
sets[windows]="cmake make g++-mingw-w64-x86-64 wine64 googletest dpkg-dev xz-utils perl ninja-build qt6-base-dev clang lld llvm openssl"
# The cross compiler, Wine and GoogleTest's sources; dpkg-dev: apt-get source
# of Qt and OpenSSL, built for Windows by cmake/windows-deps.sh (perl for
# their configure scripts, ninja for Qt 6's build); qt6-base-dev: the host's
# moc and rcc of the same version for the Qt 6 build; clang, lld and llvm
# (llvm-dlltool, llvm-readobj): textdes.lib and the MSVC-ABI consumer;
# openssl: the host's command, the C consumers' oracle.
sets[format]="clang-format"                           # clang-format 14, as .clang-format is written for
sets[instructions]="${sets[test]} valgrind"          # callgrind
sets[docs]="doxygen mandoc python3 qtbase5-doc-dev qhelpgenerator-qt5"
# make docs; man-check: mandoc -T lint; link-check: python3; qtbase5-doc-dev:
# Qt 5's tag files (qtcore.tags, 0.4 MB), for links to Qt's reference;
# qhelpgenerator-qt5: the Qt help file for Qt Creator.
sets[abi]="${sets[core]} qt6-base-dev abigail-tools pkg-config python3"  # abidw, abidiff; cmake/abi-values.py
sets[bare]="debootstrap git"                          # a minimal Debian root file system, and a clone for it
sets[deb]="cmake g++ make qtbase5-dev qt6-base-dev qttools5-dev-tools libgtest-dev libssl-dev openssl python3 xxd doxygen qhelpgenerator-qt5 qtbase5-doc-dev build-essential debhelper dpkg-dev lintian git"
# The packages' build dependencies (debian/control, with the suite's
# <!nocheck> ones and the -doc package's Build-Depends-Indep;
# dpkg-buildpackage also wants build-essential),
# dpkg-buildpackage, lintian, and git for the copy of the tree they are
# built in and its upstream tarball.
about=([core]="the library and the tool" [test]="the test suite" [fuzz]="the fuzzers"
  [windows]="the Windows cross build" [format]="make format" [instructions]="the instruction counts"
  [docs]="the documentation" [abi]="the interface check" [bare]="the bare machine test"
  [deb]="the Debian packages")

# What a package is for, in a word or two, for the line that says what is
# being installed: GROUP|WHAT. A package not named here is shown by its name.
declare -A purpose=(
  [cmake]="build|CMake" [g++]="build|g++" [make]="build|make" [qtbase5-dev]="build|Qt 5"
  [qt6-base-dev]="build|Qt 6" [qttools5-dev-tools]="build|Qt 5's lupdate" [qt6-l10n-tools]="build|Qt 6's lupdate" [pkg-config]="build|pkg-config" [libgtest-dev]="tests|GoogleTest"
  [libgmock-dev]="tests|GoogleTest" [libssl-dev]="oracle|OpenSSL's libcrypto"
  [openssl]="oracle|the openssl command" [default-jdk-headless]="peers|a JDK for Java"
  [mono-mcs]="peers|Mono for .NET" [mono-runtime]="peers|Mono for .NET" [php-cli]="peers|PHP"
  [python3-pycryptodome]="peers|pycryptodome" [libbenchmark-dev]="benchmarks|Google Benchmark"
  [libgcrypt20-dev]="benchmarks|libgcrypt" [libbotan-2-dev]="benchmarks|Botan" [strace]="tools|strace"
  [time]="tools|GNU time" [git]="tools|git" [python3]="tools|Python"
)
group_order=(build tests oracle peers benchmarks tools other)
declare -A group_title=([build]="the build" [tests]="the tests' framework" [oracle]="the oracle"
  [peers]="the peers the suite checks its ciphertexts against" [benchmarks]="the benchmarks and their peers"
  [tools]="tools the tests run" [other]="")

# "the build (CMake, Qt 6); the peers ... (a JDK for Java, PHP)" for the
# packages given.
what_for() {
  local package group what list
  declare -A in_group
  for package in "$@"; do
    group=other what=$package
    [[ -z ${purpose[$package]:-} ]] || group=${purpose[$package]%%|*} what=${purpose[$package]#*|}
    [[ ", ${in_group[$group]:-}, " == *", $what, "* ]] || in_group[$group]+="${in_group[$group]:+, }$what"
  done
  for group in "${group_order[@]}"; do
    [[ -n ${in_group[$group]:-} ]] || continue
    if [[ -n ${group_title[$group]} ]]; then
      list+="${list:+; }${group_title[$group]} (${in_group[$group]})"
    else
      list+="${list:+; }${in_group[$group]}"
    fi
  done
  echo "$list"
}

[[ $# -gt 0 ]] || set -- test
packages=()
needed_for=""
for set in "$@"; do
  [[ -n ${sets[$set]:-} ]] || { echo "install-deps.sh: no set \"$set\"" >&2; exit 2; }
  needed_for+="${needed_for:+ and }${about[$set]}"
  read -r -a more <<<"${sets[$set]}"
  packages+=("${more[@]}")
done

missing=()
declare -A seen
for package in "${packages[@]}"; do
  [[ -z ${seen[$package]:-} ]] || continue
  seen[$package]=1
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  # One line to run as root. A minimal Debian has no sudo, and may have no
  # package lists yet.
  as_root=""
  command -v sudo >/dev/null && as_root="sudo "
  install="${as_root}apt-get install -y --no-install-recommends ${missing[*]}"
  compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null || install="${as_root}apt-get update && $install"
  echo "textdes needs these Debian packages for $needed_for: ${missing[*]}" >&2
  echo "Install them${as_root:+ with sudo}${as_root:- as root}, then run this again:" >&2
  echo "  $install" >&2
  exit 1
fi

count="${#missing[@]} Debian packages"
[[ ${#missing[@]} -ne 1 ]] || count="1 Debian package"
echo "Installing $count (and what they need) for $needed_for: $(what_for "${missing[@]}")"
echo "  ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
status_log=$(mktemp)
trap 'stop_watching; rm -f "$log" "$status_log"' EXIT
# Another apt (an unattended upgrade, a second make target) may hold the
# dpkg lock: apt waits for it, and this says so once while it does.
wait_for_lock=(-o DPkg::Lock::Timeout=900)
{ apt-get "${wait_for_lock[@]}" update -q && \
  apt-get "${wait_for_lock[@]}" -o APT::Status-Fd=3 install -y -q --no-install-recommends "${missing[@]}" \
    3>"$status_log"; } >"$log" 2>&1 &
apt=$!

# apt's own status lines: "dlstatus:FILE:PERCENT:..." while it downloads,
# "pmstatus:PACKAGE[:ARCH]:PERCENT:..." while dpkg unpacks and sets up.
installing() {
  local last phase percent
  last=$(tail -n 1 "$status_log")
  if [[ -z $last ]]; then
    echo "reading the package lists"
    return
  fi
  read -r phase percent < <(sed -nE 's/^(dl|pm)status:([^:]*:){1,2}([0-9]+)(\.[0-9]*)?:.*/\1 \3/p' <<<"$last")
  case $phase in
    dl) echo "downloading, $percent%" ;;
    pm) echo "unpacking and setting up, $percent%" ;;
  esac
}
start=$SECONDS
start_watching installing
told=""
while kill -0 "$apt" 2>/dev/null; do
  if [[ -z $told ]] && grep -q "Waiting for cache lock" "$log"; then
    holder=$(grep -o "held by process [0-9]* ([^)]*)" "$log" | tail -n 1)
    echo "Waiting for the dpkg lock${holder:+, $holder}: another apt is at work (up to 15 minutes)"
    told=1
  fi
  sleep 1
done
if ! wait "$apt"; then
  stop_watching
  cat "$log" >&2
  exit 1
fi
stop_watching
echo "  installed in $(duration $((SECONDS - start)))"
