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
for tool in textdes textdes-qt6; do
  out=$(TEXTDES_KEY=8bytekey TEXTDES_IV=initvect "$work/prefix/bin/$tool" encrypt Hello)
  [[ $out == "8SoGNgjKSVI=" ]] || { echo "$tool printed: $out" >&2; exit 1; }
done
echo "side by side: $(echo "$shared" | wc -w) shared files identical; TextDes and TextDesQt6 consumers and both tools work"
