# Bash completion for tessaline-cli: its options, folders for -o, any file
# for --files-from, and workbooks (*.xl*, any case) and folders for paths.

_tessaline_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # One name a line, so names with spaces stay whole.
    local IFS=$'\n'
    COMPREPLY=()
    case $prev in
        -o)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -d -- "$cur"))
            return
            ;;
        -j)
            return
            ;;
        --files-from)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
    esac
    local word=
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        [[ $word == -- ]] && break
    done
    if [[ $cur == -* && $word != -- ]]; then
        local options=(-o -j --json -q --best --trim-only --recompress --deep --explain --files-from -0
            -h --help --version --)
        COMPREPLY=($(compgen -W "${options[*]}" -- "$cur"))
        return
    fi
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.[xX][lL]*' -- "$cur"))
}
complete -F _tessaline_cli tessaline-cli
