#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# The textdes tool against the openssl command on one file of SIZE MB (10^6
# bytes) of random bytes: wall time and peak memory (GNU time) of
# encrypt-file against `openssl enc -e` and decrypt-file against
# `openssl enc -d`, both with -des-cbc -a -A and the legacy provider, taken
# alternately RUNS times each so that both see the same drift of a shared
# machine; medians. Then the peak memory of each command through standard
# input or to standard output on STREAM MB of text, beside openssl's.
# Fails when encrypt-file is not 1.3 times as fast as openssl, decrypt-file
# not 4 times, a file command needs more than 4 times the file in memory or
# a stream more than 64 MiB, after printing every row.
#   bench/tool_vs_openssl.sh TOOL [SIZE] [RUNS] [STREAM]
set -euo pipefail
tool=$(realpath "$1")
size=${2:-100}
runs=${3:-5}
stream=${4:-300}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"

key=38627974656b6579 iv=696e697476656374
openssl=(openssl enc -des-cbc -a -A -K "$key" -iv "$iv" -provider legacy -provider default)
head -c "$((size * 1000000))" /dev/urandom >plain

# Appends "seconds kilobytes" of one run to the file named first.
measure() {
  local into=$1
  shift
  /usr/bin/time -f '%e %M' -o time.out "$@" >/dev/null
  cat time.out >>"$into"
}

for ((run = 0; run < runs; ++run)); do
  measure ours.encrypt "$tool" --key-hex "$key" --iv-hex "$iv" encrypt-file plain ours.enc
  measure theirs.encrypt "${openssl[@]}" -e -in plain -out theirs.enc
  measure ours.decrypt "$tool" --key-hex "$key" --iv-hex "$iv" decrypt-file theirs.enc ours.dec
  measure theirs.decrypt "${openssl[@]}" -d -in ours.enc -out theirs.dec
done
cmp -s ours.enc theirs.enc || { echo "the two ciphertexts differ" >&2; exit 1; }
cmp -s ours.dec plain && cmp -s theirs.dec plain || { echo "a decrypted file differs" >&2; exit 1; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Sets ours and theirs to the medians of a step's field (1 seconds, 2 kilobytes).
medians() {
  ours=$(cut -d' ' -f"$2" "ours.$1" | median)
  theirs=$(cut -d' ' -f"$2" "theirs.$1" | median)
}
status=0
printf '%-40s %8s %8s %7s %5s\n' "$size MB file, median of $runs, seconds" textdes openssl ratio mark
declare -A speedMark=([encrypt]=1.3 [decrypt]=4.0)
for step in encrypt decrypt; do
  medians "$step" 1
  mark=${speedMark[$step]}
  ratio=$(awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 99 }')
  verdict=$(awk -v r="$ratio" -v m="$mark" 'BEGIN { print (r >= m) ? "" : "  << below the mark" }')
  [[ -z $verdict ]] || status=1
  printf '%-40s %8.2f %8.2f %7s %5s%s\n' "textdes $step-file vs openssl enc" "$ours" "$theirs" "$ratio" "$mark" "$verdict"
done
printf '%-40s %8s %8s %7s %5s\n' "peak memory, MB" textdes openssl "x file" mark
for step in encrypt decrypt; do
  medians "$step" 2
  times=$(awk -v m="$ours" -v s="$size" 'BEGIN { printf "%.2f", m * 1024 / (s * 1000000) }')
  verdict=$(awk -v t="$times" 'BEGIN { print (t <= 4.0) ? "" : "  << above the mark" }')
  [[ -z $verdict ]] || status=1
  printf '%-40s %8.0f %8.0f %7s %5s%s\n' "textdes $step-file" "$((ours / 1024))" "$((theirs / 1024))" "$times" 4.0 \
    "$verdict"
done

# Streams: the peak in MiB of one run of a command whose standard input and
# output are the files named first.
peak() {
  local in=$1 out=$2
  shift 2
  /usr/bin/time -f '%M' -o time.out "$@" <"$in" >"$out"
  echo $(($(cat time.out) / 1024))
}
rm -f plain ours.* theirs.*
head -c "$((stream * 1000000 * 3 / 4))" /dev/urandom | base64 -w 76 >text
"${openssl[@]}" -e -in text -out text.enc
ours=(--key-hex "$key" --iv-hex "$iv")
printf '%-40s %8s %8s %7s\n' "$stream MB through a stream, peak MiB" textdes openssl mark
streamRow() {
  local name=$1 in=$2 ourCommand=$3 theirCommand=$4
  local a b
  # shellcheck disable=SC2086
  a=$(peak "$in" out.ours "$tool" "${ours[@]}" $ourCommand)
  # shellcheck disable=SC2086
  b=$(peak "$in" out.theirs "${openssl[@]}" $theirCommand)
  # encrypt ends its line, which openssl -a -A does not.
  [[ $ourCommand != encrypt ]] || echo >>out.theirs
  cmp -s out.ours out.theirs || { echo "$name: the outputs differ" >&2; status=1; }
  local verdict=""
  ((a <= 64)) || { verdict="  << above the mark"; status=1; }
  printf '%-40s %8s %8s %7s%s\n' "$name" "$a" "$b" 64 "$verdict"
}
streamRow "textdes encrypt < text" text "encrypt" "-e"
streamRow "textdes decrypt < text.enc" text.enc "decrypt" "-d"
streamRow "textdes encrypt-file text -" /dev/null "encrypt-file text -" "-e -in text"
streamRow "textdes decrypt-file text.enc" /dev/null "decrypt-file text.enc" "-d -in text.enc"
exit $status
