#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Peak memory of DESEncryptFile on a file of ENCRYPT MiB, which works in pieces
# and must stay within 16 MiB above the start, then of DESEncryptFile and
# DESDecryptFile (which returns the whole plaintext) on one of DECRYPT MiB,
# each in a process of its own, in a temporary folder removed afterwards.
#   bench/file_memory.sh PROGRAM [ENCRYPT] [DECRYPT]
set -euo pipefail
program=$1
large=${2:-1024}
size=${3:-64}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
status=0
"$program" prepare "$folder" "$large"
"$program" encrypt "$folder" "$large" 16 || status=1
"$program" prepare "$folder" "$size"
"$program" encrypt "$folder" "$size"
"$program" decrypt "$folder" "$size"
cmp -s "$folder/plain.txt" "$folder/decrypted.txt" || { echo "the decrypted file differs" >&2; exit 1; }
exit $status
