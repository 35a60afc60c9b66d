#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Peak memory of DESEncryptFile and DESDecryptFile on a file of SIZE MiB, each
# in a process of its own, in a temporary folder that is removed afterwards.
#   bench/file_memory.sh PROGRAM SIZE
set -euo pipefail
program=$1
size=${2:-64}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$program" prepare "$folder" "$size"
"$program" encrypt "$folder" "$size"
"$program" decrypt "$folder" "$size"
cmp -s "$folder/plain.txt" "$folder/decrypted.txt" || { echo "the decrypted file differs" >&2; exit 1; }
