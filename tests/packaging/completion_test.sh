#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Sources the completion of tessaline-cli in a plain bash (no bash-completion
# package) and completes options, the value of -o, and paths.
set -euo pipefail
script=$1
source "$script"

complete_line() {  # complete_line WORD... : completes the last word
    COMP_WORDS=(tessaline-cli "$@")
    COMP_CWORD=$#
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    _tessaline_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort
}
expect() {  # expect WHAT EXPECTED ACTUAL
    if [[ "$2" != "$3" ]]; then
        printf 'completing %s: expected\n%s\ngot\n%s\n' "$1" "$2" "$3" >&2
        exit 1
    fi
}

[[ $(complete -p tessaline-cli) == *_tessaline_cli* ]] || { echo "not registered" >&2; exit 1; }
expect "--fi" "--files-from" "$(complete_line --fi)"
expect "--ver" "--version" "$(complete_line --ver)"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
mkdir "in folder" out
touch "Book one.xlsx" old.XLS notes.txt "in folder/inner.xlsm"
expect "paths" "Book one.xlsx
in folder
old.XLS
out" "$(complete_line -q '')"
expect "-o" "in folder
out" "$(complete_line -o '')"
expect "after --" "-x.xlsx" "$(touch -- -x.xlsx && complete_line -- -)"
echo "completion of tessaline-cli: ok"
