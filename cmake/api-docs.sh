#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# The API reference of Doxyfile as HTML in FOLDER/html, with Qt's types
# linked to Qt's online reference where Qt 5's tag file is installed
# (qtbase5-doc-dev), and as Qt Creator's help, FOLDER/textdes.qch, where
# qhelpgenerator is (qhelpgenerator-qt5). `make docs` and the Debian
# package's build run it; Doxygen's warnings fail it.
#   cmake/api-docs.sh FOLDER
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$1"
mkdir -p "$1"
folder=$(cd "$1" && pwd)

version=$(sed -n 's/^#define TEXTDES_VERSION_STRING "\(.*\)"$/\1/p' "$repo/include/textdes/version.h")
tags=/usr/share/qt5/doc/qtcore/qtcore.tags
generator=$(command -v qhelpgenerator || true)
[[ -n $generator ]] || [[ ! -x /usr/lib/qt5/bin/qhelpgenerator ]] || generator=/usr/lib/qt5/bin/qhelpgenerator
{
  cat "$repo/Doxyfile"
  echo "OUTPUT_DIRECTORY = $folder"
  echo "PROJECT_NUMBER = $version"
  # One namespace a minor version, as Qt's own help files have one a version.
  echo "QHP_NAMESPACE = org.textdes.${version%.*}"
  if [[ -f $tags ]]; then echo "TAGFILES = $tags=https://doc.qt.io/qt-5/"; fi
  if [[ -n $generator ]]; then echo "QHG_LOCATION = $generator"; fi
} | (cd "$repo" && doxygen -)

[[ -f $tags ]] || echo "docs: no $tags (qtbase5-doc-dev): Qt's types are not linked"
if [[ -n $generator ]]; then
  [[ -s $folder/textdes.qch ]] || { echo "docs: qhelpgenerator made no $folder/textdes.qch" >&2; exit 1; }
  echo "docs: $folder/textdes.qch"
else
  echo "docs: no qhelpgenerator (qhelpgenerator-qt5): no textdes.qch"
fi
echo "docs: $folder/html/index.html"
