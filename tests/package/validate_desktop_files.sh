#!/usr/bin/env bash
# usage: validate_desktop_files.sh DESKTOP_FILE METAINFO_FILE
set -euo pipefail
for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool がありません。tools/install-deps.sh test で入れてください。" >&2
        echo "$tool is missing; run tools/install-deps.sh test." >&2
        exit 1
    fi
done
desktop-file-validate "$1"
appstreamcli validate --no-net "$2"
