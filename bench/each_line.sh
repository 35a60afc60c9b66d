#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# encrypt --each-line on LINES lines of 48 bytes (printable ASCII) against
# encrypt of the same bytes as one text, and decrypt --each-line against
# decrypt of that one text: wall time and peak memory (GNU time), taken
# alternately RUNS times each; medians. The ratio is the one text's time over
# the lines' time: above 1 the lines, each its own CBC chain side by side in
# the list functions, go faster than one chain of the same bytes. Fails when
# a line's ciphertext differs from openssl enc's (a sample checked), the
# lines do not decrypt back, or --each-line needs more than 64 MiB, after
# printing every row.
#   bench/each_line.sh TOOL [LINES] [RUNS]
set -euo pipefail
tool=$(realpath "$1")
lines=${2:-1000000}
runs=${3:-5}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"

key=38627974656b6579 iv=696e697476656374
export TEXTDES_KEY_HEX=$key TEXTDES_IV_HEX=$iv
# 36 random bytes a line are 48 characters of Base64, with "/" and "+" made letters.
head -c "$((lines * 36))" /dev/urandom | base64 -w 48 | tr '/+' 'xy' | head -n "$lines" >lines.txt

measure() {
  local into=$1 in=$2
  shift 2
  /usr/bin/time -f '%e %M' -o time.out "$@" <"$in" >"$into.out"
  cat time.out >>"$into"
}

for ((run = 0; run < runs; ++run)); do
  measure lines.encrypt lines.txt "$tool" encrypt --each-line
  measure whole.encrypt lines.txt "$tool" encrypt
  measure lines.decrypt lines.encrypt.out "$tool" decrypt --each-line
  measure whole.decrypt whole.encrypt.out "$tool" decrypt
done

status=0
cmp -s lines.decrypt.out lines.txt || { echo "the lines do not decrypt back" >&2; status=1; }
for n in 1 $((lines / 2)) "$lines"; do
  line=$(sed -n "${n}p" lines.txt)
  theirs=$(printf %s "$line" | openssl enc -des-cbc -a -A -K "$key" -iv "$iv" -provider legacy -provider default)
  [[ $(sed -n "${n}p" lines.encrypt.out) == "$theirs" ]] || { echo "line $n differs from openssl's" >&2; status=1; }
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-44s %9s %9s %7s\n' "$lines lines of 48 bytes, median of $runs" "lines, s" "one, s" ratio
for step in encrypt decrypt; do
  each=$(cut -d' ' -f1 "lines.$step" | median)
  whole=$(cut -d' ' -f1 "whole.$step" | median)
  ratio=$(awk -v a="$whole" -v b="$each" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 99 }')
  perLine=$(awk -v t="$each" -v n="$lines" 'BEGIN { printf "%.2f", t * 1e6 / n }')
  printf '%-44s %9.2f %9.2f %7s\n' "$step --each-line ($perLine us a line) vs one text" "$each" "$whole" "$ratio"
done
printf '%-44s %9s %9s %7s\n' "peak memory, MiB" lines "one text" mark
for step in encrypt decrypt; do
  each=$(($(cut -d' ' -f2 "lines.$step" | median | cut -d. -f1) / 1024))
  whole=$(($(cut -d' ' -f2 "whole.$step" | median | cut -d. -f1) / 1024))
  verdict=""
  ((each <= 64)) || { verdict="  << above the mark"; status=1; }
  printf '%-44s %9d %9d %7s%s\n' "$step" "$each" "$whole" 64 "$verdict"
done
exit $status
