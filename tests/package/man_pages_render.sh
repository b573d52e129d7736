#!/usr/bin/env bash
# The manual pages as built render without a single warning from man: the English ones in the
# C locale, where groff can print ASCII alone, and in C.UTF-8, the Japanese ones in
# ja_JP.UTF-8. Every command of an EXAMPLES section comes out whole, on one line or on lines
# continued by a backslash, so it can be copied, and no line runs past 80 columns.
# usage: man_pages_render.sh BUILT_MAN_FOLDER SOURCE_MAN_FOLDER
set -uo pipefail
. "$(dirname "$0")/../support/skip_or_fail.sh"

built=$1
sources=$2
if ! command -v man >/dev/null || ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
    echo "man or the locale ja_JP.UTF-8 is missing; run tools/install-deps.sh test" >&2
    skip_or_fail man_pages VELMORA_SKIP_MAN
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# render PAGE LOCALE: the page as man shows it in that locale; fails on any warning.
render() {
    local page=$1 lang=$2
    env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$lang" MANWIDTH=80 \
        man --warnings -l "$page" >"$scratch/text" 2>"$scratch/warnings"
    local status=$?
    if [ "$status" != 0 ] || [ -s "$scratch/warnings" ]; then
        echo "FAIL: $page under LANG=$lang (status $status):"
        sed 's/^/  /' "$scratch/warnings"
        failures=$((failures + 1))
    fi
}

# The commands in the literal blocks of the page's EXAMPLES (例) section, a command continued
# over lines (a source line ending in \\, which the page shows as \) joined into one.
examples() {
    awk '/^# (EXAMPLES|例)$/ { on = 1; next } /^# / { on = 0 }
         on && /^```$/ { literal = !literal; next }
         on && literal && (joining || /^velmora-label/) {
             line = $0
             if (joining) { sub(/^ +/, "", line); command = command " " line } else command = line
             joining = sub(/ \\\\$/, "", command)
             if (!joining) print command
         }' "$1"
}

# The page as shown, each line that a backslash continues joined with the next.
joined() {
    awk '{ line = $0; if (joining) { sub(/^ +/, "", line); text = text " " line } else text = line
           joining = sub(/ \\$/, "", text); if (!joining) print text }' "$1"
}

# check PAGE SOURCE LOCALE
check() {
    local page=$1 source=$2 lang=$3
    render "$page" "$lang"
    local widest
    widest=$(LC_ALL=$lang wc -L <"$scratch/text")
    if [ "$widest" -gt 80 ]; then
        echo "FAIL: $page under LANG=$lang has a line of $widest columns:"
        LC_ALL=$lang awk 'length > 80' "$scratch/text" | sed 's/^/  /'
        failures=$((failures + 1))
    fi
    joined "$scratch/text" >"$scratch/joined"
    local found=0
    while IFS= read -r command; do
        found=$((found + 1))
        if ! grep -qF -- "$command" "$scratch/joined"; then
            echo "FAIL: $page under LANG=$lang does not show this example whole:"
            echo "  $command"
            failures=$((failures + 1))
        fi
    done < <(examples "$source")
    if grep -q '^# \(EXAMPLES\|例\)$' "$source" && [ "$found" = 0 ]; then
        echo "FAIL: no example commands found in $source"
        failures=$((failures + 1))
    fi
}

for source in "$sources"/*.1.scd; do
    page=$built/man1/$(basename "$source" .scd).gz
    check "$page" "$source" C
    check "$page" "$source" C.UTF-8
done
for source in "$sources"/ja/*.1.scd; do
    check "$built/ja/man1/$(basename "$source" .scd).gz" "$source" ja_JP.UTF-8
done
exit $((failures > 0))
