#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# The Debian packages as a user takes them, on a bare Debian 12 as root:
# installs every .deb of DEBS with apt-get, then builds CONSUMER
# (examples/consumer) against /usr with no prefix given, by CMake and by
# pkg-config, for Qt 5 and Qt 6, and runs it; and checks /usr/bin/textdes and
# /usr/bin/textdes-qt6 against `openssl enc` on random keys, IVs and files.
#   tests/debian_packages.sh DEBS CONSUMER
set -euo pipefail
debs=$1 consumer=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DEBIAN_FRONTEND=noninteractive

fail() { echo "debian_packages.sh: $*" >&2; exit 1; }

apt-get update -q
(cd "$debs" && apt-get install -y -q --no-install-recommends ./*.deb)
# What a consumer's build and this check need besides: the packages bring Qt.
apt-get install -y -q --no-install-recommends cmake g++ make pkg-config openssl

expected=$'Hello -> 8SoGNgjKSVI= -> Hello\nwith a wrong key: bad decrypt: wrong key or IV, or damaged ciphertext'
# The CMake package, the pkg-config name and the libraries a consumer needs.
declare -A pc=([TextDes]=textdes [TextDesQt6]=textdes-qt6)
declare -A needs=([TextDes]="libtextdes.so.0 libQt5Core.so.5" [TextDesQt6]="libtextdes-qt6.so.0 libQt6Core.so.6")
for package in TextDes TextDesQt6; do
  cmake -S "$consumer" -B "$work/$package" -DTEXTDES_PACKAGE=$package >/dev/null
  cmake --build "$work/$package" >/dev/null
  # shellcheck disable=SC2046  # pkg-config's flags are words
  g++ -std=c++17 "$consumer/main.cpp" $(pkg-config --cflags --libs "${pc[$package]}") -o "$work/$package-pc"
  for program in "$work/$package/consumer" "$work/$package-pc"; do
    needed=$(readelf -d "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
    for library in ${needs[$package]}; do
      grep -qx "$library" <<<"$needed" || fail "$program ($package) does not link $library"
    done
    out=$("$program") || fail "$program ($package) failed: $out"
    [[ $out == "$expected" ]] || fail "$program ($package) printed: $out"
  done
done
echo "the consumer built by CMake and by pkg-config against /usr, for Qt 5 and Qt 6"

# A random key and IV for each cipher and a file of random length; textdes's
# ciphertext must be OpenSSL's, and it must read OpenSSL's back.
openssl=(openssl enc -provider legacy -provider default -a -A)
for tool in /usr/bin/textdes /usr/bin/textdes-qt6; do
  for cipher in des-cbc:8 des-ede-cbc:16 des-ede3-cbc:24; do
    name=${cipher%:*} key=$(openssl rand -hex "${cipher#*:}") iv=$(openssl rand -hex 8)
    head -c $((RANDOM % 4096)) /dev/urandom >"$work/plain"
    "$tool" --key-hex "$key" --iv-hex "$iv" encrypt-file "$work/plain" "$work/ours"
    "${openssl[@]}" -e "-$name" -K "$key" -iv "$iv" -in "$work/plain" -out "$work/theirs"
    [[ $(<"$work/ours") == "$(<"$work/theirs")" ]] || fail "$tool and openssl enc -$name differ, key $key, IV $iv"
    "$tool" --key-hex "$key" --iv-hex "$iv" decrypt-file "$work/theirs" "$work/back"
    cmp -s "$work/plain" "$work/back" || fail "$tool does not decrypt openssl enc -$name's ciphertext back"
  done
done
echo "textdes and textdes-qt6 encrypt as openssl enc does, and decrypt what it writes"
