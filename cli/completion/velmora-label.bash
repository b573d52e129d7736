# bash completion for velmora-label                                   -*- shell-script -*-

_velmora_label() {
    local cur prev words cword split
    _init_completion -s || return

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
        --template)
            # A template file; parts are many and come from the catalogue.
            _filedir '@(xml|template|sheet)'
            return
            ;;
        --print)
            # Only --print=QUEUE takes a queue; the word after a bare --print is not one.
            if $split; then
                COMPREPLY=($(compgen -W "$(lpstat -e 2>/dev/null)" -- "$cur"))
                return
            fi
            ;;
        --print-option | --title)
            return
            ;;
        --number | --line1 | --line2 | --line3 | -j | --jobs | --margin | --gap | --scale-to | \
            --label-size | --labels | --pitch | --top-margin | --left-margin | --first | \
            --copies | --offset)
            # Free text and numbers: nothing to offer.
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--help --version --background --number --line1 --line2
            --line3 --output --batch --out-dir --allow-outside --jobs --format --force
            --strict --quiet --sheet --landscape --margin --gap --crop-marks --scale-to
            --scale --parents --print --print-option --title --editor-texts --encoding
            --template --list-templates --label-size --labels --pitch --top-margin
            --left-margin --no-turn --first --copies --outline --offset --corners' -- "$cur"))
        return
    fi
    _filedir
} &&
    complete -F _velmora_label velmora-label

# ex: filetype=sh
