#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The textdes tool at work: each command is shown before its output.
# Usage: examples/demo.sh path/to/textdes
set -euo pipefail
tool=$(realpath "$1")
textdes() { "$tool" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export TEXTDES_KEY=8bytekey TEXTDES_IV=initvect
show() {
  printf '\n$'
  for word in "$@"; do
    if [[ $word =~ ^[A-Za-z0-9_./=+-]+$ ]]; then printf ' %s' "$word"; else printf ' %s' "${word@Q}"; fi
  done
  printf '\n'
  "$@"
}
# What the commands below leave out: the key and IV come from the environment.
printf '$ export TEXTDES_KEY=%s TEXTDES_IV=%s\n' "$TEXTDES_KEY" "$TEXTDES_IV"

show textdes encrypt 'Grüße aus textdes: DES-CBC, PKCS#5, Base64.'
ciphertext=$(textdes encrypt 'Grüße aus textdes: DES-CBC, PKCS#5, Base64.')
show textdes decrypt "$ciphertext"
echo

cd "$work"
printf 'A sample file,\nwith two lines.\n' > notes.txt
show cat notes.txt
show textdes encrypt-file notes.txt notes.enc
show cat notes.enc
echo
show textdes decrypt-file notes.enc notes.out
show cat notes.out
show cmp notes.txt notes.out
echo 'notes.out is notes.txt byte for byte'

# Raw keys are the bytes openssl enc takes, so it reads what textdes wrote.
if command -v openssl >/dev/null; then
  show textdes --key-hex 38627974656b6579 --iv-hex 696e697476656374 encrypt-file notes.txt notes.enc
  show openssl enc -d -des-cbc -provider legacy -provider default -a -A -K 38627974656b6579 \
    -iv 696e697476656374 -in notes.enc
fi
