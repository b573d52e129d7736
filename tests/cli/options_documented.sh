#!/usr/bin/env bash
# Every option in velmora-label's registry has an entry in both manual pages' option lists and
# is offered by both shell completions, nothing there names an option the registry lacks, and
# --help lists exactly the registry's options.
set -euo pipefail

names=$1
program=$2
shift 2

registry=$("$names")
if [ -z "$registry" ]; then
    echo "FAIL: the registry lists no option"
    exit 1
fi
options=$(tr ' ' '\n' <<<"$registry" | grep -E -- '^--' | sort -u)
shorts=$(tr ' ' '\n' <<<"$registry" | grep -E -- '^-[a-z]$' | sort -u)

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

helped=$(LANG=C "$program" --help | grep -oE '^  (-[a-z], )?--[a-z0-9-]+' |
    grep -oE -- '--[a-z0-9-]+' | sort -u)
if [ "$helped" != "$options" ]; then
    fail "--help lists other options than the registry: $(diff <(echo "$options") <(echo "$helped") | grep '^[<>]' | tr '\n' ' ')"
fi

for file in "$@"; do
    case $file in
    *.scd)
        # The option list: a line of the option's names, its description indented below it.
        listed=$(awk '/^\*-/ { heading = $0; next } heading != "" && /^\t/ { print heading }
                      { heading = "" }' "$file")
        ;;
    *)
        listed=$(cat "$file")
        ;;
    esac
    for option in $options; do
        if ! grep -qE -- "(^|[^a-z0-9-])$option([^a-z0-9-]|$)" <<<"$listed"; then
            fail "$file does not list $option"
        fi
    done
    # The bash completion offers the long names alone.
    if [[ $file != *.bash ]]; then
        for short in $shorts; do
            if ! grep -qE -- "(^|[^a-z0-9-])$short([^a-z0-9-]|$)" <<<"$listed"; then
                fail "$file does not list $short"
            fi
        done
    fi
    for named in $(grep -oE -- '--[a-z][a-z0-9-]+' "$file" | sort -u); do
        if ! grep -qxF -- "$named" <<<"$options"; then
            fail "$file names $named, which velmora-label does not take"
        fi
    done
done
exit $((failures > 0))
