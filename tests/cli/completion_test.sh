#!/usr/bin/env bash
# Loads the bash completion of velmora-label as bash-completion would and asks it what a user
# pressing Tab would get: options, --format values, file names and the template catalogue's
# names, which it asks the program for. Checks that the zsh completion parses.
set -euo pipefail

bash_completion_file=$(realpath "$1")
zsh_completion_file=$(realpath "$2")
program=$(realpath "$3")

# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion
# shellcheck source=/dev/null
source "$bash_completion_file"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
mkdir doors
touch labels.csv notes.txt old.bmp

# The program as the completion finds it, with templates of the user's own in a home of the
# test's: names with a space, a colon and brackets, beside any installed catalogue.
home=$(mktemp -d)
trap 'rm -rf "$folder" "$home"' EXIT
mkdir "$home/bin" "$home/.glabels"
ln -s "$program" "$home/bin/velmora-label"
export PATH="$home/bin:$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
cat >"$home/.glabels/zephyr.template" <<'XML'
<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Zephyr Test" part="ZT 100 (main)" size="A4">
    <Label-rectangle id="0" width="63.5mm" height="38.1mm" round="0">
      <Layout nx="3" ny="7" x0="7.75mm" y0="15.15mm" dx="66mm" dy="38.1mm"/>
    </Label-rectangle>
  </Template>
  <Template brand="Zephyr Test" part="ZT200" size="A4">
    <Label-rectangle id="0" width="63.5mm" height="38.1mm" round="0">
      <Layout nx="3" ny="7" x0="7.75mm" y0="15.15mm" dx="66mm" dy="38.1mm"/>
    </Label-rectangle>
  </Template>
  <Template brand="Zeta" part="Z1" size="A4">
    <Label-rectangle id="0" width="63.5mm" height="38.1mm" round="0">
      <Layout nx="3" ny="7" x0="7.75mm" y0="15.15mm" dx="66mm" dy="38.1mm"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
XML

failures=0

# Completes the words as typed, the last one being the one under the cursor.
complete_words() {
    complete_line "velmora-label $*" velmora-label "$@"
}

# Completes a line as bash breaks it into words (at spaces, and at = and : too), for words
# that are not the line's words joined by spaces.
complete_line() {
    COMP_LINE=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _velmora_label velmora-label "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}

expect_line() {
    local expected=$1 line=$2
    shift 2
    local got
    got=$(complete_line "$line" "$@")
    if [ "$got" != "$expected" ]; then
        echo "FAIL: $line<Tab>: expected '$expected', got '$got'"
        failures=$((failures + 1))
    else
        echo "ok: $line<Tab>: $got"
    fi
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
expect "--collate --column --columns --copies --corners --crop-marks" --c
expect "--mirror" --mi
expect "--skip" --sk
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
expect "" --skip ""
expect "--print --print-option" --print
expect "" --title ""
expect "--column --columns" --colu
expect "line1= line2= line3=" --column li
expect "number,line1 number,line2 number,line3" --columns number,li

# The catalogue's names, quoted as the command line needs them; and pasted from the listing as
# it prints them, a name works.
expect 'Zephyr\ Test:ZT200 Zephyr\ Test:ZT\ 100\ \(main\) Zeta:Z1' --template Ze
expect 'Zephyr\ Test:ZT200 Zephyr\ Test:ZT\ 100\ \(main\)' --template Zephyr
expect_line 'ZT200 ZT\ 100\ \(main\)' 'velmora-label --template Zephyr\ Test:ZT' \
    velmora-label --template 'Zephyr\ Test' : ZT
expect_line 'Z1' 'velmora-label --template=Zeta:' velmora-label --template = Zeta :
listed=$(velmora-label --list-templates Zephyr 2>/dev/null | head -n 1)
if [ "${listed%%  *}" != "'Zephyr Test:ZT 100 (main)'" ]; then
    echo "FAIL: --list-templates gives the name as it cannot be pasted: $listed"
    failures=$((failures + 1))
fi
eval "pasted=(${listed%%  *})" 2>/dev/null || pasted=()
if ! velmora-label --template "${pasted[@]}" --number 1 -o "$folder/pasted.pdf" 2>/dev/null ||
    [ "${#pasted[@]}" != 1 ]; then
    echo "FAIL: the name --list-templates gives is not one --template takes: $listed"
    failures=$((failures + 1))
fi

if ! zsh -n "$zsh_completion_file"; then
    echo "FAIL: $zsh_completion_file does not parse"
    failures=$((failures + 1))
fi

exit $((failures > 0))
