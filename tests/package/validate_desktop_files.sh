#!/usr/bin/env bash
# The desktop file and the AppStream metadata pass their validators with nothing to mend: no
# error, warning or pedantic note, and no remark but the ones explained below.
# usage: validate_desktop_files.sh DESKTOP_FILE METAINFO_FILE
set -euo pipefail
for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool がありません。tools/install-deps.sh test で入れてください。" >&2
        echo "$tool is missing; run tools/install-deps.sh test." >&2
        exit 1
    fi
done

# Remarks that stay, each for its reason:
#   cid-maybe-not-rdns  the id is under the reserved domain the project uses until it has one
#                       of its own; the id must move to that domain before it is published.
accepted_remarks='cid-maybe-not-rdns'

desktop-file-validate "$1"
report=$(appstreamcli validate --pedantic --no-net --no-color "$2" 2>&1) || {
    echo "$report" >&2
    exit 1
}
echo "$report"
status=0
while read -r severity _ tag _; do
    case "$severity" in
    E: | W: | P:) status=1 ;;
    I:) [[ " $accepted_remarks " == *" $tag "* ]] || status=1 ;;
    esac
done <<<"$report"
[ "$status" = 0 ] || echo "FAIL: appstreamcli has remarks on $2 (above)" >&2
exit $status
