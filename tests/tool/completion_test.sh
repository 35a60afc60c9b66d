#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# The bash completion as bash runs it: registered for both names, and
# completing a command, an option and an option's value.
#   completion_test.sh tools/completion/textdes.bash
set -euo pipefail
source "$1"

for name in textdes textdes-qt6; do
  [[ $(complete -p "$name") == "complete -F _textdes $name" ]] || { echo "not registered for $name"; exit 1; }
done

status=0
completes() { # the words typed, the last being completed, then the replies expected
  local typed=$1 expected=$2
  read -r -a COMP_WORDS <<<"$typed"
  [[ $typed == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _textdes
  if [[ "${COMPREPLY[*]}" != "$expected" ]]; then
    echo "\"$typed\" completes to \"${COMPREPLY[*]}\", not \"$expected\""
    status=1
  fi
}

completes "textdes enc" "encrypt encrypt-file"
completes "textdes --pass-file p.txt dec" "decrypt decrypt-file"
completes "textdes --pad" "--padding"
completes "textdes --padding " "pkcs5 zero bit x923 iso10126 none"
completes "textdes --md sha2" "sha224 sha256"
completes "textdes encrypt --print" "--print-key"
completes "textdes encrypt " ""
completes "textdes --key-hex 00 ide" "identify"
completes "textdes --iv-hex-f" "--iv-hex-file"
completes "textdes --key-hex-file k.hex --iv-hex-file iv.hex dec" "decrypt decrypt-file"
completes "textdes identify --no-pb" "--no-pbkdf2"
completes "textdes encrypt --each" "--each-line"
completes "textdes --out x.enc enc" "encrypt encrypt-file"
completes "textdes decrypt-file --thr" "--threads"
exit $status
