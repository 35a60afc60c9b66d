#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Instructions a block of the bitsliced batch on each lane width this
# processor runs, counted by callgrind, and their split into the rounds and
# the fixed cost (gather, transposes, scatter): 3DES runs three times the
# rounds around the same fixed cost, so rounds(16) = (3DES - DES) / 2.
#   bench/batch_counts.sh PROGRAM
set -euo pipefail
program=$1
if ! command -v valgrind >/dev/null; then
  echo "instruction counts need valgrind (apt-get install valgrind)" >&2
  exit 1
fi
blocks=8192
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect=count_batch "$program" "$1" "$2" 2>&1 \
    | sed -n 's/.*Collected *: *//p' | tr -d ' ,'
}
printf '%-22s %9s %9s %11s %11s %7s\n' "instructions a block" DES 3DES "rounds(16)" "fixed cost" share
for lanes in sse2 avx2 avx512; do
  "$program" "$lanes" 1 2>/dev/null || continue
  single=$(count "$lanes" 1)
  triple=$(count "$lanes" 3)
  awk -v l="$lanes" -v s="$single" -v t="$triple" -v b="$blocks" 'BEGIN {
    r = (t - s) / 2
    printf "%-22s %9.1f %9.1f %11.1f %11.1f %6.1f%%\n", l, s / b, t / b, r / b, (s - r) / b, 100 * (s - r) / s }'
done
