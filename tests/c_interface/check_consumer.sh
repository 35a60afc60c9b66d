#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Runs a consumer of the C interface in an empty folder and holds what it
# prints (see consumer.c) against `openssl enc`: each ciphertext equal to
# OpenSSL's, the passphrase's decrypted by OpenSSL, the file encrypted under a
# name outside any ANSI code page equal to OpenSSL's, and the statuses as
# textdes::Status numbers them. The statuses a consumer does not report are
# not asked for.
#   tests/c_interface/check_consumer.sh NAME WORK COMMAND...
set -euo pipefail
name=$1 work=$2
shift 2

rm -rf "$work"
mkdir -p "$work"
cd "$work"
input="文件-café.txt"
printf 'The file\x00s bytes, \xE2\x82\xAC and all.\n' >"$input"

openssl() { command openssl "$@" -provider legacy -provider default; }
bytes() { [[ $1 == - ]] || printf '%b' "$(sed 's/../\\x&/g' <<<"$1")"; }
cipher() { # key hex, mode
  local size=$((${#1} / 2)) names
  declare -A names=([8cbc]=des-cbc [8ecb]=des-ecb [16cbc]=des-ede-cbc [16ecb]=des-ede [24cbc]=des-ede3-cbc
                    [24ecb]=des-ede3)
  echo "-${names[$size$2]}"
}
declare -A expected=([wrong-key]=4 [wrong-key-text]=4 [key-length]=6 [not-utf8]=5 [null-key]=-1
                     [unknown-mode]=-1 [no-padding-7]=15 [missing-input]=8 [raw-encrypt-text]=22
                     [raw-decrypt-text]=22 [list-not-base64]=1 [list-empty]=20 [list-wrong-length]=3
                     [list-text]=0 [list-not-utf8]=5)

# A Windows program's C library may end its lines with CR LF.
if ! "$@" >raw.txt 2>errors.txt; then
  echo "$name: the consumer failed" >&2
  cat raw.txt errors.txt >&2
  exit 1
fi
sed 's/\r$//' raw.txt >output.txt

agreed=0 failed=0 statuses=0 files=0
problem() { echo "$name: $*" >&2; failed=$((failed + 1)); }
while read -r kind rest; do
  case $kind in
    version) ;;
    enc)
      read -r mode padding key iv plain ours <<<"$rest"
      options=(-K "$key")
      [[ $mode == ecb ]] || options+=(-iv "$iv")
      # openssl enc pads with PKCS#5 alone: the others are its -nopad on the
      # plaintext padded here.
      padded() {
        bytes "$plain"
        local size=$(( ${#plain} / 2 )) i
        [[ $plain == - ]] && size=0
        case $padding in
          zero) for ((i = size % 8; i < 8; i++)); do printf '\0'; done ;;
          bit) printf '\x80'; for ((i = size % 8 + 1; i < 8; i++)); do printf '\0'; done ;;
        esac
      }
      [[ $padding == pkcs5 ]] || options+=(-nopad)
      theirs=$(padded | openssl enc -e "$(cipher "$key" "$mode")" "${options[@]}" -a -A)
      if [[ $ours == "$theirs" ]]; then agreed=$((agreed + 1)); else problem "$rest: openssl gives $theirs"; fi
      ;;
    pass | pass-md5)
      read -r size passphrase plain ours <<<"$rest"
      names=([8]=des-cbc [16]=des-ede-cbc [24]=des-ede3-cbc)
      derivation=(-pbkdf2)
      [[ $kind == pass ]] || derivation=(-md md5)
      # (EVP_BytesToKey's warning that it is deprecated left out)
      theirs=$(openssl enc -d "-${names[$size]}" "${derivation[@]}" -pass "pass:$passphrase" -a -A <<<"$ours" 2>/dev/null |
               od -An -v -tx1 | tr -d ' \n')
      if [[ $theirs == "$plain" ]]; then agreed=$((agreed + 1)); else problem "$rest: openssl decrypts $theirs"; fi
      ;;
    file)
      theirs=$(openssl enc -e -des-cbc -K 0123456789abcdef -iv 1234567890abcdef -a -A <"$input")
      if [[ $rest != "0 0" ]]; then problem "file statuses $rest"
      elif [[ $(cat "${input%.txt}.des") != "$theirs" ]]; then problem "the file's ciphertext is not openssl's"
      elif ! cmp -s "$input" "${input%.txt}.out"; then problem "the file decrypted is not the file"
      else files=$((files + 1)); fi
      ;;
    status)
      read -r which value <<<"$rest"
      if [[ ${expected[$which]:-none} == "$value" ]]; then statuses=$((statuses + 1))
      else problem "status $which is $value, not ${expected[$which]:-known}"; fi
      ;;
    *) problem "$kind $rest" ;;
  esac
done <output.txt

if [[ $agreed -eq 0 ]] || ! grep -q '^status wrong-key 4$' output.txt; then
  problem "no ciphertexts, or no wrong key's status"
fi
echo "$name: $agreed ciphertexts agree with openssl enc, $files file, $statuses statuses as expected, $failed wrong"
[[ $failed -eq 0 ]]
