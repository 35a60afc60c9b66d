#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Instructions per block of textdes and of OpenSSL for the CBC operations,
# counted by callgrind, which is repeatable where timings on a shared machine
# are not. Shows what bounds CBC encryption: not the work, the chain.
#   bench/instruction_counts.sh PROGRAM
set -euo pipefail
program=$1
if ! command -v valgrind >/dev/null; then
  echo "instruction counts need valgrind (apt-get install valgrind)" >&2
  exit 1
fi
blocks=8192
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect="count_$2" "$program" "$1" "$2" 2>&1 \
    | sed -n 's/.*Collected *: *//p' | tr -d ' ,'
}
printf '%-24s %12s %12s %7s\n' "instructions per block" textdes openssl ratio
for case in des-cbc-encrypt des-ede3-cbc-encrypt des-cbc-decrypt; do
  ours=$(count "$case" textdes)
  theirs=$(count "$case" openssl)
  awk -v c="$case" -v o="$ours" -v t="$theirs" -v b="$blocks" \
    'BEGIN { printf "%-24s %12.0f %12.0f %7.2f\n", c, o / b, t / b, t / o }'
done
