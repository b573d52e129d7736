#!/usr/bin/env bash
# Every option velmora-label takes is in both manual pages and both shell completions, and
# nothing there names an option it does not take.
set -euo pipefail

program=$1
shift

options=$(LANG=C "$program" --help | grep -oE '^  (-[a-z], )?--[a-z0-9-]+' | grep -oE -- '--[a-z0-9-]+' |
    sort -u)
if [ -z "$options" ]; then
    echo "FAIL: no options in the output of --help"
    exit 1
fi

failures=0
for file in "$@"; do
    for option in $options; do
        if ! grep -qF -- "$option" "$file"; then
            echo "FAIL: $file does not mention $option"
            failures=$((failures + 1))
        fi
    done
    for named in $(grep -oE -- '--[a-z][a-z0-9-]+' "$file" | sort -u); do
        if ! grep -qxF -- "$named" <<<"$options"; then
            echo "FAIL: $file names $named, which velmora-label does not take"
            failures=$((failures + 1))
        fi
    done
done
exit $((failures > 0))
