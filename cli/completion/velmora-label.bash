# bash completion for velmora-label                                   -*- shell-script -*-

# The catalogue's BRAND:PART names that start as typed ($2, colons and all), quoted for the
# command line. The listing gives each name first, quoted where it holds a space or another
# character the shell reads ('Online Labels:OL9600 (spin label)'), then two spaces.
_velmora_label_templates() {
    local program=$1 cur=$2 listed name typed
    typed=$(dequote "$cur")
    while IFS= read -r listed; do
        if [[ $listed == \'* ]]; then
            name=${listed#\'}
            name=${name%%\'  *}
            name=${name//\'\\\'\'/\'}
        else
            name=${listed%%  *}
        fi
        [[ $name == "$typed"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
    done < <("$program" --list-templates 2>/dev/null)
    __ltrim_colon_completions "$cur"
}

_velmora_label() {
    local cur prev words cword split
    _init_completion -s || return

    # A part of the catalogue holds a colon, where the command line also breaks words.
    local word before
    _get_comp_words_by_ref -n =: -c word -p before
    if [[ $word == --template=* ]]; then
        before=--template
        word=${word#--template=}
    fi
    if [[ $before == --template ]]; then
        # A template file, or a part of the catalogue as the program itself lists them.
        _filedir '@(xml|template|sheet)'
        _velmora_label_templates "$1" "$word"
        return
    fi

    case $prev in
        -h | --help | -v | --version)
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W 'bmp png' -- "$cur"))
            return
            ;;
        --sheet)
            COMPREPLY=($(compgen -W 'A4 A5 Letter Legal label' -- "$cur"))
            return
            ;;
        --scale)
            COMPREPLY=($(compgen -W '1 2 3 4 5 6 7 8' -- "$cur"))
            return
            ;;
        --encoding)
            COMPREPLY=($(compgen -W 'utf-8 cp932' -- "$cur"))
            return
            ;;
        -b | --background)
            COMPREPLY=($(compgen -W '0 1 2 3 4' -- "$cur"))
            return
            ;;
        --batch)
            _filedir csv
            # - reads the CSV from standard input.
            [[ $cur == - ]] && COMPREPLY+=(-)
            return
            ;;
        -o | --output)
            _filedir
            return
            ;;
        --out-dir)
            _filedir -d
            return
            ;;
        --print)
            # Only --print=QUEUE takes a queue; the word after a bare --print is not one.
            if $split; then
                COMPREPLY=($(compgen -W "$(lpstat -e 2>/dev/null)" -- "$cur"))
                return
            fi
            ;;
        --column)
            compopt -o nospace 2>/dev/null # not when the test calls it
            COMPREPLY=($(compgen -W 'background= number= line1= line2= line3= output=' -- "$cur"))
            return
            ;;
        --columns)
            # A comma-separated list: the names after the last comma.
            local done=${cur%"${cur##*,}"}
            compopt -o nospace 2>/dev/null # not when the test calls it
            COMPREPLY=($(compgen -P "$done" -W 'background number line1 line2 line3 output' \
                -- "${cur##*,}"))
            return
            ;;
        --print-option | --title)
            return
            ;;
        --number | --line1 | --line2 | --line3 | -j | --jobs | --margin | --gap | --scale-to | \
            --label-size | --labels | --pitch | --top-margin | --left-margin | --first | \
            --skip | --copies | --offset)
            # Free text and numbers: nothing to offer.
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--help --version --background --number --line1 --line2
            --line3 --output --batch --out-dir --allow-outside --jobs --format --force
            --strict --quiet --column --columns --sheet --landscape --margin --gap --crop-marks --scale-to
            --scale --parents --print --print-option --title --editor-texts --encoding
            --template --list-templates --label-size --labels --pitch --top-margin
            --left-margin --no-turn --first --skip --copies --collate --mirror --outline
            --offset --corners' -- "$cur"))
        return
    fi
    _filedir
} &&
    complete -F _velmora_label velmora-label

# ex: filetype=sh
