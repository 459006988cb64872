# bash completion for crdtool(1), the card-file tool of NOTIONEX: its commands,
# each command's options and their values, and file names. Installed where
# bash-completion looks (completions/crdtool); it also works on its own,
# sourced into a shell without bash-completion.

_crdtool() {
    local cur prev words cword
    if declare -F _init_completion >/dev/null 2>&1; then
        _init_completion -n = || return
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    fi

    local commands="info list export import check repair find restore empty-trash restore-file merge"
    # The command: the first word after crdtool that is no option.
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
        -*) ;;
        *)
            command=${words[i]}
            break
            ;;
        esac
    done
    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    # An option's value, given as --option VALUE or --option=VALUE: in one
    # word as bash-completion joins it, or in three as bash splits it at the
    # = by itself.
    local option=$prev
    if [[ $cur == --*=* ]]; then
        option=${cur%%=*}
        cur=${cur#*=}
    elif [[ $cur == = ]]; then
        cur=""
    elif [[ $prev == = ]] && ((cword >= 2)); then
        option=${words[cword - 2]}
    fi
    case $command:$option in
    export:--format)
        COMPREPLY=($(compgen -W "json csv md" -- "$cur"))
        return
        ;;
    import:--format)
        COMPREPLY=($(compgen -W "json csv" -- "$cur"))
        return
        ;;
    import:--layout)
        COMPREPLY=($(compgen -W "ideas quote resource" -- "$cur"))
        return
        ;;
    find:--weekday)
        COMPREPLY=($(compgen -W "Monday Tuesday Wednesday Thursday Friday Saturday Sunday" -- "$cur"))
        return
        ;;
    find:--month)
        COMPREPLY=($(compgen -W "January February March April May June July August September October
            November December" -- "$cur"))
        return
        ;;
    find:--title | find:--category | find:--description | find:--day | find:--year)
        return
        ;;
    import:--from | restore:--to | restore-file:--to | restore-file:--trash | merge:--dir)
        _crdtool_files
        return
        ;;
    esac

    if [[ $cur == -* ]]; then
        local options=""
        case $command in
        export) options="--format --lines" ;;
        import) options="--from --format --layout" ;;
        find) options="--weekday --month --title --category --description --day --year" ;;
        restore) options="--to" ;;
        restore-file) options="--to --trash --list" ;;
        merge) options="--dir" ;;
        esac
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
        return
    fi
    _crdtool_files
}

# File names (and folders to go into), as bash-completion gives them when it is
# there.
_crdtool_files() {
    if declare -F _filedir >/dev/null 2>&1; then
        _filedir
    else
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

complete -F _crdtool crdtool
