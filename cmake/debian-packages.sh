#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Builds the Debian packages from debian/ with dpkg-buildpackage, in a copy
# of the working tree (its tracked and new files) inside FOLDER, so that
# neither the tree nor the folder above the clone gets the build's files;
# the packages, the .changes and the .buildinfo land in FOLDER. Then runs
# lintian on them, failing on any error. The logs are in FOLDER/logs/.
#   cmake/debian-packages.sh FOLDER [JOBS]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
folder=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}

# The packages carry the version of the changelog: it must be the project's.
version=$(dpkg-parsechangelog -l "$repo/debian/changelog" -S Version)
project=$(sed -n 's/^project(TextDes VERSION \([0-9.]*\) .*/\1/p' "$repo/CMakeLists.txt")
if [[ $version != "$project" ]]; then
  echo "debian/changelog is at $version, CMakeLists.txt at $project: add a changelog entry (dch -v $project)" >&2
  exit 1
fi

start=$SECONDS
source=$folder/textdes-$version
rm -rf "$source" "$folder"/*.deb "$folder"/*.changes "$folder"/*.buildinfo
mkdir -p "$source" "$folder/logs"
if git -C "$repo" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # What git would commit, less the files deleted but not yet committed so.
  (cd "$repo" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [[ -e $file || -L $file ]] && printf '%s\0' "$file"; done |
    tar --null --files-from=- -cf -) | tar -C "$source" -xf -
else
  # An unpacked tree without git: all of it but the build folders.
  tar -C "$repo" --exclude='./build*' --exclude="./$(realpath -m --relative-to="$repo" "$folder")" -cf - . |
    tar -C "$source" -xf -
fi

echo "Building the Debian packages in $folder/"
if ! (cd "$source" && dpkg-buildpackage -us -uc -b -j"$jobs") >"$folder/logs/dpkg-buildpackage.log" 2>&1; then
  tail -n 40 "$folder/logs/dpkg-buildpackage.log" >&2
  echo "dpkg-buildpackage failed (log: $folder/logs/dpkg-buildpackage.log)" >&2
  exit 1
fi
rm -rf "$source"
(cd "$folder" && ls -1 -- *.deb) | sed 's/^/  /'

changes=$(ls "$folder"/*.changes)
status=0
lintian --fail-on error "$changes" >"$folder/logs/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$folder/logs/lintian.log" | sed 's/^/  lintian: /' || true
if [[ $status -ne 0 ]]; then
  echo "lintian found errors in the packages (log: $folder/logs/lintian.log)" >&2
  exit 1
fi
echo "  built and checked in $((SECONDS - start)) s"
