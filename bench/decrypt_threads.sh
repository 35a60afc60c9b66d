#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# decrypt-file on one thread and on the machine's choice (--threads 1 and the
# default) against cp of the same file, cp with a sync (decrypt-file syncs its
# output before it replaces OUT) and `openssl enc -d -des-cbc -a`, on one
# ciphertext of SIZE MB (10^6 bytes) of Base64 in lines as openssl enc -a
# writes it, in a temporary folder deleted after. Each command runs RUNS
# times, taken in turn so that all see the same drift of a shared machine;
# medians, and each one's time over cp's. Fails only when a plaintext
# differs.
#   bench/decrypt_threads.sh TOOL [SIZE] [RUNS]
set -euo pipefail
tool=$(realpath "$1")
size=${2:-1000}
runs=${3:-3}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"

key=38627974656b6579 iv=696e697476656374
openssl=(openssl enc -des-cbc -a -K "$key" -iv "$iv" -provider legacy -provider default)
head -c "$((size * 1000000 * 3 / 4))" /dev/urandom >plain
"${openssl[@]}" -e -in plain -out text
rm -f plain
"${openssl[@]}" -d -in text -out expected

measure() {
  local into=$1
  shift
  /usr/bin/time -f '%e %M' -o time.out "$@" >/dev/null
  cat time.out >>"$into"
}
names=(cp cp-sync one machine openssl)
for ((run = 0; run < runs; ++run)); do
  measure cp cp text copy
  rm -f copy
  measure cp-sync sh -c 'cp text copy && sync copy'
  rm -f copy
  measure one "$tool" --no-progress --threads 1 --key-hex "$key" --iv-hex "$iv" decrypt-file text out.one
  measure machine "$tool" --no-progress --key-hex "$key" --iv-hex "$iv" decrypt-file text out.machine
  measure openssl "${openssl[@]}" -d -in text -out out.openssl
  for out in out.one out.machine out.openssl; do
    cmp -s "$out" expected || { echo "$out differs from openssl's plaintext" >&2; exit 1; }
  done
  rm -f out.one out.machine out.openssl
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
copy=$(cut -d' ' -f1 cp | median)
threads=$(nproc)
declare -A label=([cp]="cp" [cp-sync]="cp, then sync" [one]="textdes decrypt-file --threads 1"
  [machine]="textdes decrypt-file (threads: min($threads, 8))" [openssl]="openssl enc -d -des-cbc -a")
printf '%-46s %8s %8s %9s\n' "$size MB of Base64 lines, median of $runs" seconds "x cp" "peak MiB"
for name in "${names[@]}"; do
  seconds=$(cut -d' ' -f1 "$name" | median)
  peak=$(cut -d' ' -f2 "$name" | median)
  printf '%-46s %8.2f %8.2f %9.0f\n' "${label[$name]}" "$seconds" \
    "$(awk -v a="$seconds" -v b="$copy" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')" "$((${peak%.*} / 1024))"
done
