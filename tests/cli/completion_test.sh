#!/usr/bin/env bash
# Loads the bash completion of velmora-label as bash-completion would and asks it what a user
# pressing Tab would get: options, --format values and file names. Checks that the zsh
# completion parses.
set -euo pipefail

bash_completion_file=$(realpath "$1")
zsh_completion_file=$(realpath "$2")

# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion
# shellcheck source=/dev/null
source "$bash_completion_file"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
mkdir doors
touch labels.csv notes.txt old.bmp

failures=0

# Completes the words as typed, the last one being the one under the cursor.
complete_words() {
    COMP_WORDS=(velmora-label "$@")
    COMP_CWORD=$#
    COMP_LINE="velmora-label $*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _velmora_label velmora-label "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
    local expected=$1
    shift
    local got
    got=$(complete_words "$@")
    if [ "$got" != "$expected" ]; then
        echo "FAIL: velmora-label $*<Tab>: expected '$expected', got '$got'"
        failures=$((failures + 1))
    else
        echo "ok: velmora-label $*<Tab>: $got"
    fi
}

expect "--force --format" --fo
expect "--line1 --line2 --line3 --list-templates" --li
expect "--out-dir --outline --output" --ou
expect "--quiet" --q
expect "--parents" --pa
expect "--copies --corners --crop-marks" --c
expect "--template --title --top-margin" --t
expect "bmp png" --format ""
expect "png" --format p
expect "png" --format=p
expect "cp932 utf-8" --encoding ""
expect "--editor-texts --encoding" --e
expect "0 1 2 3 4" -b ""
expect "doors labels.csv" --batch ""
expect "-" --batch -
expect "doors" --out-dir ""
expect "doors labels.csv notes.txt old.bmp" -o ""
expect "old.bmp" --force o
expect "" --line1 ""
expect "A4 A5 Legal Letter label" --sheet ""
expect "Legal Letter" --sheet L
expect "--scale --scale-to" --sca
expect "1 2 3 4 5 6 7 8" --scale ""
expect "" --margin ""
expect "--print --print-option" --print
expect "" --title ""

if ! zsh -n "$zsh_completion_file"; then
    echo "FAIL: $zsh_completion_file does not parse"
    failures=$((failures + 1))
fi

exit $((failures > 0))
