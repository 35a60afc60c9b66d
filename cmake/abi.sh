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
# are compatible.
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

if [[ $action == dump ]]; then
  version=$(sed -n 's/^#define TEXTDES_VERSION_STRING "\(.*\)"$/\1/p' include/textdes/version.h)
  dump=abi/textdes$suffix-$version.abi
  mkdir -p abi
  # Short locations: the dump names headers, not the folder it was made in.
  abidw "${headers[@]}" --exported-interfaces-only --drop-private-types --short-locs --no-corpus-path \
    --no-comp-dir-path --out-file "$dump" "$library"
  echo "abi-dump: wrote $dump"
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
  | sed -n 's/.* \([0-9][0-9]*\) Added.* functions$/\1/p' || true)
echo "abi-check: $library keeps the interface of $dump (${added:-0} functions added)"
