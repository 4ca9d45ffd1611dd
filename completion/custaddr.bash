# Bash completion of custaddr: the options, the formats after --import= and
# --export=, the character sets after --encoding=, the billing code names on the data drive that DISKDRVE in the
# current folder names, and the file names of an import. Installed as
# share/bash-completion/completions/custaddr; needs the bash-completion package.

# The billing code names on the data drive: the names of its key and address
# files without the extension, in capitals as the module takes them.
_custaddr_billing_codes() {
    local drive folder variable file name
    [[ -r DISKDRVE ]] || return
    IFS= read -r drive <DISKDRVE || [[ -n $drive ]] || return
    drive=${drive%$'\r'}
    drive=${drive:0:1}
    [[ $drive == [A-Za-z] ]] || return
    variable="CUSTADDR_DRIVE_${drive^^}"
    folder=${!variable:-.}
    [[ -d $folder ]] || return
    local -A seen=()
    for file in "$folder"/*; do
        name=${file##*/}
        case ${name^^} in
        *.KEY | *.ADD) name=${name%.*} ;;
        *) continue ;;
        esac
        [[ -n $name ]] && seen[${name^^}]=1
    done
    ((${#seen[@]})) && printf '%s\n' "${!seen[@]}"
}

_custaddr() {
    local cur prev words cword split
    # Sourced without bash-completion loaded: no completion rather than an error at each TAB.
    declare -F _init_completion >/dev/null || return 1
    _init_completion -s || return

    # --import=, --export= and --encoding= take their value after the "=".
    if [[ $split == true ]]; then
        case $prev in
        --import | --export)
            COMPREPLY=($(compgen -W 'csv vcard' -- "$cur"))
            ;;
        --encoding)
            # The character sets iconv knows, as the import names them.
            COMPREPLY=($(compgen -W "$(iconv -l 2>/dev/null | tr -s ', ' '\n\n' | sed 's,//$,,')" -- "${cur^^}"))
            ;;
        esac
        return
    fi

    # What the words before this one ask for, and how many operands they hold.
    local command='' operands=0 ended=false i word
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if [[ $ended == false && $word == -- ]]; then
            ended=true
        elif [[ $ended == false && $word == -* && $word != - ]]; then
            case $word in
            --check | --export* | --import*) command=$word ;;
            esac
            # A value after "=" is a word of its own here: --import = csv.
            [[ ${words[i + 1]} == = ]] && ((i += 2))
        else
            ((operands++))
        fi
    done

    if [[ $ended == false && $operands -eq 0 && $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--check --export= --import= --dry-run --encoding= --help --version --' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace 2>/dev/null
        return
    fi

    case $command:$operands in
    --check:0 | --export*:0 | --import*:0 | :0)
        COMPREPLY=($(compgen -W "$(_custaddr_billing_codes)" -- "${cur^^}"))
        ;;
    --import*:1)
        _filedir
        ;;
    esac
}
complete -F _custaddr custaddr
