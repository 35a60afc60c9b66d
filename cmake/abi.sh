#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# The shared library's binary interface against the dump of the last release
# in abi/ (abigail-tools). Builds the library alone with debug information,
# which abidw and abidiff read, in a folder of its own.
#   cmake/abi.sh dump|check QT_MAJOR BUILD_DIR JOBS
# dump writes abi/textdes[-qt6]-VERSION.abi for the version in
# include/textdes/version.h; check compares the built library with the
# newest dump and fails on any change to what the dump holds, unless the
# SONAME changed with it. Added functions, and statuses added at the end,
# are compatible. The values of the headers' enumerators and macros, which
# the library does not hold but its callers do, go beside the dump in
# abi/values-VERSION.txt and are checked against the newest such list
# (cmake/abi-values.py).
set -euo pipefail
action=$1 qt=$2 build=$3 jobs=$4
cd "$(dirname "$0")/.."

suffix=""
[[ $qt == 6 ]] && suffix="-qt6"
bash cmake/quietly.sh "$build/logs/configure.log" cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DTEXTDES_BUILD_BENCHMARKS=OFF -DTEXTDES_QT_MAJOR="$qt"
bash cmake/quietly.sh "$build/logs/build.log" cmake --build "$build" --parallel "$jobs" --target textdes
library=$build/src/api/libtextdes$suffix.so
# Only the types of the public headers count: the rest lies behind them.
headers=(--headers-dir include/textdes --headers-dir "$build/include/textdes")
read -r -a qt_flags <<<"$(pkg-config --cflags "Qt${qt}Core")"

if [[ $action == dump ]]; then
  version=$(sed -n 's/^#define TEXTDES_VERSION_STRING "\(.*\)"$/\1/p' include/textdes/version.h)
  dump=abi/textdes$suffix-$version.abi
  mkdir -p abi
  # Short locations: the dump names headers, not the folder it was made in.
  abidw "${headers[@]}" --exported-interfaces-only --drop-private-types --short-locs --no-corpus-path \
    --no-comp-dir-path --out-file "$dump" "$library"
  python3 cmake/abi-values.py list include "${qt_flags[@]}" >"abi/values-$version.txt"
  echo "abi-dump: wrote $dump and abi/values-$version.txt"
  exit 0
fi

dump=$(ls abi/textdes$suffix-[0-9]*.abi 2>/dev/null | sort -V | tail -n 1)
[[ -n $dump ]] || { echo "abi-check: no abi/textdes$suffix-*.abi; make abi-dump writes one" >&2; exit 1; }
old_soname=$(sed -n "1s/.* soname='\([^']*\)'.*/\1/p" "$dump")
new_soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
if [[ $old_soname != "$new_soname" ]]; then
  echo "abi-check: the SONAME is now $new_soname, $dump has $old_soname: a new interface, not checked"
  exit 0
fi
# The values that callers compile in, which no dump holds.
kept=$(ls abi/values-[0-9]*.txt 2>/dev/null | sort -V | tail -n 1)
[[ -n $kept ]] || { echo "abi-check: no abi/values-*.txt; make abi-dump writes one" >&2; exit 1; }
python3 cmake/abi-values.py check "$kept" include "${qt_flags[@]}"
# abidiff sets its incompatible bit (8) only for removed symbols; a changed
# class or struct (a field added, a virtual function added) sets only its
# change bit (4). With additions left out of the report, either bit is a
# change to what callers built against the dump rely on.
status=0
abidiff --no-added-syms --headers-dir1 include/textdes "${headers[@]/--headers-dir/--headers-dir2}" \
  "$dump" "$library" >"$build/abidiff.txt" || status=$?
if (( status & 3 )); then
  cat "$build/abidiff.txt" >&2
  echo "abi-check: abidiff failed ($status)" >&2
  exit 1
elif (( status & 12 )); then
  cat "$build/abidiff.txt" >&2
  echo "abi-check: $library changes the interface of $dump under the same SONAME $new_soname" >&2
  exit 1
fi
added=$(abidiff --headers-dir1 include/textdes "${headers[@]/--headers-dir/--headers-dir2}" "$dump" "$library" \
  | sed -n 's/^Functions changes summary:.* \([0-9][0-9]*\) Added\( ([0-9]* filtered out)\)\{0,1\} functions\{0,1\}$/\1/p' || true)
added=${added:-0}
echo "abi-check: $library keeps the interface of $dump ($added function$( ((added == 1)) || echo s) added)"
