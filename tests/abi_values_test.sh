#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# The check of the headers' values (cmake/abi-values.py) against the newest
# kept list in abi/, on the headers as they are and on copies changed as a
# careless edit would change them. abidiff never sees these values: the C
# interface's options are int fields.
#   abi_values_test.sh SOURCE_DIR QT_INCLUDE_DIRS   (apart by "|"; CXX the compiler)
set -euo pipefail
source_dir=$1
IFS='|' read -r -a qt_dirs <<<"$2"
flags=("${qt_dirs[@]/#/-I}")
kept=$(ls "$source_dir"/abi/values-[0-9]*.txt | sort -V | tail -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
# case NAME HEADER SED_SCRIPT pass|fail MESSAGE: the check of a copy of the
# headers with SED_SCRIPT applied to HEADER passes or fails, saying MESSAGE.
case_() {
  local name=$1 header=$2 edit=$3 expected=$4 message=$5 result=pass
  rm -rf "$work/include" && mkdir -p "$work/include"
  cp -R "$source_dir/include/textdes" "$work/include/"
  sed -i "$edit" "$work/include/textdes/$header"
  if [[ -n $edit ]] && cmp -s "$source_dir/include/textdes/$header" "$work/include/textdes/$header"; then
    echo "FAIL $name: the edit changed nothing in $header"; status=1; return
  fi
  python3 "$source_dir/cmake/abi-values.py" check "$kept" "$work/include" "${flags[@]}" >"$work/out" 2>&1 || result=fail
  if [[ $result != "$expected" ]] || ! grep -qF -- "$message" "$work/out"; then
    echo "FAIL $name: expected $expected with \"$message\", got $result:"; cat "$work/out"; status=1
  else
    echo "ok   $name"
  fi
}

case_ "the headers as they are" version.h "" pass "(0 added)"
case_ "two values of a C enum swapped" textdes_c.h \
  's/TEXTDES_ZERO_PADDING = 1/TEXTDES_ZERO_PADDING = 3/; s/TEXTDES_NO_PADDING = 3/TEXTDES_NO_PADDING = 1/' \
  fail "TEXTDES_NO_PADDING is 1, was 3"
case_ "a C++ enumerator inserted before others, which move" options.h 's/^    Bit, /    Bit, Ansi, /' \
  fail "textdes::Padding::None is 4, was 3"
case_ "a C enumerator removed" textdes_c.h '/TEXTDES_INTERNAL_ERROR = -3/d' fail "TEXTDES_INTERNAL_ERROR (-3) is gone"
case_ "another rule for the version numbers" version.h 's/((major) << 16)/((major) << 24)/' \
  fail "TEXTDES_VERSION_CHECK(1, 2, 3) is 16777731, was 66051"
case_ "an enumerator added at the end" textdes_c.h 's/TEXTDES_SHA512 = 5/TEXTDES_SHA512 = 5, TEXTDES_SHA3_256 = 6/' \
  pass "(1 added)"
case_ "the next version" version.h 's/TEXTDES_VERSION_MINOR 1/TEXTDES_VERSION_MINOR 2/' pass "(0 added)"
exit $status
