#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Runs a language's example of the C interface (examples/python/example.py
# with textdes.py beside it, or examples/csharp/Example.cs compiled with
# TextDes.cs) from EXAMPLES, in-tree or installed, on LIBRARY, in an empty
# folder WORK, and holds what it prints against `openssl enc`: the CBC
# ciphertext of "Hello", the ECB one in hex, the passphrase's ciphertext
# decrypted by OpenSSL, and a wrong key's status.
#   tests/c_interface/check_examples.sh python EXAMPLES LIBRARY WORK PYTHON
#   tests/c_interface/check_examples.sh csharp EXAMPLES LIBRARY WORK MCS MONO
set -euo pipefail
language=$1 examples=$2 library=$3 work=$4
shift 4

rm -rf "$work"
mkdir -p "$work"
cd "$work"
case $language in
  # No __pycache__ beside textdes.py, in the source tree or the install.
  python) PYTHONDONTWRITEBYTECODE=1 TEXTDES_LIBRARY=$library "$1" "$examples/python/example.py" >output.txt 2>errors.txt || status=$? ;;
  csharp)
    "$1" -nologo -warnaserror -out:example.exe "$examples/csharp/Example.cs" "$examples/csharp/TextDes.cs"
    # DllImport("textdes") is LIBRARY, under either Qt's name.
    echo "<configuration><dllmap dll=\"textdes\" target=\"$library\"/></configuration>" >example.exe.config
    "$2" example.exe >output.txt 2>errors.txt || status=$?
    ;;
  *) echo "check_examples.sh: no language $language" >&2; exit 2 ;;
esac
if [[ ${status:-0} -ne 0 ]]; then
  echo "$language example: failed ($status)" >&2
  cat output.txt errors.txt >&2
  exit 1
fi

openssl() { command openssl "$@" -provider legacy -provider default; }
key=38627974656b6579 iv=696e697476656374 # "8bytekey", "initvect"
cbc=$(printf Hello | openssl enc -e -des-cbc -K $key -iv $iv -a -A)
ecb=$(printf Hello | openssl enc -e -des-ecb -K $key | od -An -v -tx1 | tr -d ' \n')
passphrase=$(sed -n 's/^passphrase: //p' output.txt)
decrypted=$(openssl enc -d -des-ede3-cbc -pbkdf2 -pass pass:secret -a -A <<<"$passphrase" 2>/dev/null || true)
expected="Hello -> $cbc -> Hello
ECB, hex: $ecb
passphrase: $passphrase
with a wrong key: bad decrypt: wrong key or IV, or damaged ciphertext"
if [[ $(cat output.txt) != "$expected" || $decrypted != Hello ]]; then
  echo "$language example: printed" >&2
  cat output.txt >&2
  echo "where openssl enc gives (the passphrase's decrypted: \"$decrypted\")" >&2
  echo "$expected" >&2
  exit 1
fi
echo "$language example ($examples): agrees with openssl enc"
