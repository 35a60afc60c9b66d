#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Builds the Debian source and binary packages from debian/ with
# dpkg-buildpackage, in a copy of the working tree (its tracked and new
# files) inside FOLDER, so that neither the tree nor the folder above the
# clone gets the build's files. The upstream tarball
# textdes_VERSION.orig.tar.gz is that tree less debian/, made by git archive;
# the packages, the .dsc, the .changes and the .buildinfo land in FOLDER.
# Then checks the build's log (Debian's flags, the suite run, no developer
# tools) and runs lintian at pedantic on all of it, failing on any tag.
# The logs are in FOLDER/logs/.
#   cmake/debian-packages.sh FOLDER [JOBS]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
folder=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}

# The packages carry the version of the changelog: its upstream version must be
# the project's.
version=$(dpkg-parsechangelog -l "$repo/debian/changelog" -S Version)
upstream=${version%-*}
project=$(sed -n 's/^project(TextDes VERSION \([0-9.]*\) .*/\1/p' "$repo/CMakeLists.txt")
if [[ $upstream != "$project" ]]; then
  echo "debian/changelog is at $version, CMakeLists.txt at $project: add a changelog entry (dch -v $project-1)" >&2
  exit 1
fi

start=$SECONDS
source=$folder/textdes-$upstream
orig=$folder/textdes_$upstream.orig.tar.gz
rm -rf "$source" "$folder"/*.deb "$folder"/*.changes "$folder"/*.buildinfo "$folder"/*.dsc "$folder"/*.debian.tar.* "$orig"
mkdir -p "$source" "$folder/logs"
if git -C "$repo" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # What git would commit, less the files deleted but not yet committed so,
  # as a tree written through an index of its own (the clone's index and
  # stash are left alone); HEAD itself when nothing differs, so that the
  # tarball's times are the commit's.
  index=$(mktemp)
  trap 'rm -f "$index"' EXIT
  rm -f "$index"
  tree=$(cd "$repo" && export GIT_INDEX_FILE=$index && git read-tree HEAD && git add -A . && git write-tree)
  [[ $tree == "$(git -C "$repo" rev-parse 'HEAD^{tree}')" ]] && tree=HEAD
  git -C "$repo" archive --format=tar "$tree" | tar -C "$source" -xf -
  git -C "$repo" archive --format=tar.gz --prefix="textdes-$upstream/" -o "$orig" "$tree" -- . ':!debian'
else
  # An unpacked tree without git: all of it but the build folders.
  tar -C "$repo" --exclude='./build*' --exclude="./$(realpath -m --relative-to="$repo" "$folder")" -cf - . |
    tar -C "$source" -xf -
  tar -C "$folder" --exclude="textdes-$upstream/debian" -czf "$orig" "textdes-$upstream"
fi

echo "Building the Debian packages in $folder/"
if ! (cd "$source" && dpkg-buildpackage -us -uc -j"$jobs") >"$folder/logs/dpkg-buildpackage.log" 2>&1; then
  tail -n 40 "$folder/logs/dpkg-buildpackage.log" >&2
  echo "dpkg-buildpackage failed (log: $folder/logs/dpkg-buildpackage.log)" >&2
  exit 1
fi
rm -rf "$source"
(cd "$folder" && ls -1 -- *.deb) | sed 's/^/  /'

# What a maintainer reads off the build's log: Debian's -O2 on every file,
# -O3 only where src/core/CMakeLists.txt gives it, the suite run under each
# Qt (unless nocheck), and no developer's tool built.
log=$folder/logs/dpkg-buildpackage.log
compiles=$(grep -E '/usr/bin/c\+\+ .* -c [^ ]+$' "$log" || true)
problems=()
[[ -n $compiles ]] || problems+=("no compile line in the log")
grep -v -- ' -O2 ' <<<"$compiles" | grep -q . && problems+=("files compiled without dpkg-buildflags' -O2")
grep -- ' -O3 ' <<<"$compiles" | grep -v -E ' -c [^ ]*/src/core/(cipher|base64)/[^ /]+$' | grep -q . &&
  problems+=("files outside the engine and the codec compiled at -O3")
grep -q 'sbox_search' <<<"$compiles" && problems+=("the S-box search, a developer's tool, was built")
if [[ " ${DEB_BUILD_OPTIONS:-} " != *" nocheck "* ]] && [[ $(grep -c '^100% tests passed' "$log") -ne 2 ]]; then
  problems+=("the suite did not pass under both Qt 5 and Qt 6")
fi
if [[ ${#problems[@]} -gt 0 ]]; then
  printf '  the package build: %s\n' "${problems[@]}" >&2
  echo "the package build's log shows the above (log: $log)" >&2
  exit 1
fi

changes=$(ls "$folder"/*.changes)
# The first Debian revision of a package in the archive closes the bug that
# announced it; these packages are the project's own and close none.
status=0
lintian --pedantic --display-info --fail-on error,warning,info,pedantic --suppress-tags initial-upload-closes-no-bugs \
  "$changes" >"$folder/logs/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$folder/logs/lintian.log" | sed 's/^/  lintian: /' || true
if [[ $status -ne 0 ]]; then
  echo "lintian found tags in the packages at pedantic (log: $folder/logs/lintian.log)" >&2
  exit 1
fi
echo "  built, tested and checked in $((SECONDS - start)) s"
