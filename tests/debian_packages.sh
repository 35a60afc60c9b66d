#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# The Debian packages as a user takes them, on a bare Debian 12 as root:
# autopkgtest, on this machine itself (its null runner), installs the .deb
# files of DEBS and runs the tests of the source package DEBS/*.dsc
# (debian/tests: a CMake and a pkg-config consumer against /usr for Qt 5 and
# Qt 6, and the tools against `openssl enc`), failing if any fails.
#   tests/debian_packages.sh DEBS
set -euo pipefail
debs=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DEBIAN_FRONTEND=noninteractive

apt-get update -q
# autopkgtest, and dpkg-dev for it to unpack the source package.
apt-get install -y -q --no-install-recommends autopkgtest dpkg-dev
sources=("$debs"/*.dsc)
[[ ${#sources[@]} -eq 1 && -f ${sources[0]} ]] || { echo "debian_packages.sh: no one .dsc in $debs" >&2; exit 1; }
status=0
autopkgtest --no-built-binaries --output-dir "$work/out" "$debs"/*.deb "${sources[0]}" -- null || status=$?
sed 's/^/  /' "$work/out/summary"
if [[ $status -ne 0 ]]; then
  echo "debian_packages.sh: autopkgtest failed (exit status $status)" >&2
  exit 1
fi
echo "autopkgtest passed: $(awk '{print $1}' "$work/out/summary" | tr '\n' ' ')"
