#!/usr/bin/env bash
# Every message velmora-label can say has its Japanese text: the catalogue, brought up to date
# with the code in a scratch copy, holds no untranslated entry.
set -euo pipefail

lupdate=$1
catalogue=$2
shift 2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$catalogue" "$scratch/catalogue.ts"
"$lupdate" -silent -no-obsolete -locations none "$@" -ts "$scratch/catalogue.ts"

untranslated=$(grep -B2 -E 'type="unfinished"|<translation></translation>' "$scratch/catalogue.ts" |
    grep '<source>' || true)
if [ -n "$untranslated" ]; then
    echo "Messages without a Japanese text in $catalogue:"
    echo "$untranslated"
    exit 1
fi
