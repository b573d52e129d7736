#!/usr/bin/env bash
# The committed pictures are what the generator draws today: a change to the drawing rules
# that was not followed by a regeneration (or a hand-edited picture) fails here.
# usage: regenerate_matches.sh GENERATOR RESOURCES_DIR
set -euo pipefail
generator=$1 committed=$2
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
QT_QPA_PLATFORM=offscreen "$generator" "$fresh" >/dev/null
status=0
for file in backgrounds/background{0,1,2,3,4}.bmp backgrounds/canvas-initial.bmp \
    icon/velmora-label-editor.ico; do
    if ! cmp -s "$fresh/$file" "$committed/$file"; then
        echo "FAIL: resources/$file differs from what velmora-make-artwork draws" >&2
        status=1
    fi
done
exit $status
