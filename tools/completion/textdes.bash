# SPDX-License-Identifier: MIT
#
# Bash completion for textdes (and textdes-qt6, the Qt 6 build): the
# commands, the options and their values. Installed as
# share/bash-completion/completions/textdes, where bash-completion loads it
# on the first completion of the command.
_textdes()
{
    local current=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD-1]}
    local commands="encrypt decrypt encrypt-file decrypt-file identify"
    local options="--help --version -a -A --key --key-file --key-hex --key-hex-file --iv --iv-file --iv-hex
        --iv-hex-file --cipher --mode --padding --format --no-progress --replace-links --encoding --threads
        --pass --pass-file --pass-fd --pass-stdin --pbkdf2 --iter --md --salt --nosalt --print-key
        --in --all --json --no-pbkdf2 --budget --each-line --out"

    case $previous in
    --key-file | --key-hex-file | --iv-file | --iv-hex-file | --pass-file | --in | --out)
        COMPREPLY=($(compgen -f -- "$current"))
        return
        ;;
    --cipher)
        COMPREPLY=($(compgen -W "des-cbc des-ecb des-ede-cbc des-ede des-ede3-cbc des-ede3" -- "$current"))
        return
        ;;
    --mode)
        COMPREPLY=($(compgen -W "cbc ecb" -- "$current"))
        return
        ;;
    --padding)
        COMPREPLY=($(compgen -W "pkcs5 zero bit x923 iso10126 none" -- "$current"))
        return
        ;;
    --format)
        COMPREPLY=($(compgen -W "base64 base64-lines base64url hex raw" -- "$current"))
        return
        ;;
    --md)
        COMPREPLY=($(compgen -W "sha1 sha224 sha256 sha384 sha512 md5" -- "$current"))
        return
        ;;
    --encoding)
        COMPREPLY=($(compgen -W "utf-8 console ansi" -- "$current"))
        return
        ;;
    --key | --key-hex | --iv | --iv-hex | --pass | --pass-fd | --iter | --salt | --budget)
        return
        ;;
    esac

    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$current"))
        return
    fi
    # The command is the first word that is neither an option nor an option's value.
    local i word command=
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
        --key | --key-file | --key-hex | --key-hex-file | --iv | --iv-file | --iv-hex | --iv-hex-file | \
            --cipher | --mode | --padding | --format | --encoding | --pass | --pass-file | --pass-fd | --iter | \
            --md | --salt | --in | --out | --budget)
            ((i++))
            ;;
        -*) ;;
        *)
            command=$word
            break
            ;;
        esac
    done
    case $command in
    '') COMPREPLY=($(compgen -W "$commands" -- "$current")) ;;
    encrypt-file | decrypt-file) COMPREPLY=($(compgen -f -- "$current")) ;;
    esac
}
complete -F _textdes textdes textdes-qt6
