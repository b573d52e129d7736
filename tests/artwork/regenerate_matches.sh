#!/usr/bin/env bash
# The committed pictures are what the generator draws today: every file it writes must be
# committed as it writes it, and every committed picture must be one it writes. A change to the
# drawing rules that was not followed by a regeneration, a hand-edited picture or a stale one
# fails here.
# usage: regenerate_matches.sh GENERATOR RESOURCES_DIR
set -euo pipefail
generator=$1 committed=$2
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
QT_QPA_PLATFORM=offscreen "$generator" "$fresh" >/dev/null

# PNG files are written through the system's zlib, whose output may change between versions
# while the picture does not: for them the decoded pixels, transparency included, must match.
same() {
    cmp -s "$1" "$2" && return 0
    [[ $1 == *.png ]] || return 1
    [ "$(identify -format '%wx%h %A %[channels]' "$1")" = \
        "$(identify -format '%wx%h %A %[channels]' "$2")" ] &&
        [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]
}

status=0
written=$(cd "$fresh" && find . -type f | sed 's|^\./||' | sort)
if [ -z "$written" ]; then
    echo "FAIL: velmora-make-artwork wrote nothing" >&2
    exit 1
fi
while IFS= read -r file; do
    if [ ! -e "$committed/$file" ]; then
        echo "FAIL: velmora-make-artwork writes $file, which is not committed under resources/" >&2
        status=1
    elif ! same "$fresh/$file" "$committed/$file"; then
        echo "FAIL: resources/$file differs from what velmora-make-artwork draws" >&2
        status=1
    fi
done <<<"$written"
while IFS= read -r file; do
    if ! grep -qxF "$file" <<<"$written"; then
        echo "FAIL: resources/$file is committed but velmora-make-artwork no longer draws it" >&2
        status=1
    fi
done < <(cd "$committed" && find backgrounds icon -type f | sort)
exit $status
