#!/usr/bin/env bash
# Every fault patch still applies to the tree as it stands and names the suite that catches
# it: a patch the tree has outgrown puts no fault in, and its suite goes unchecked by run.sh.
# It applies nothing. Works in a clone and in a copy without .git: the check runs from an
# empty folder outside any repository, on the tree's files by their absolute paths.
# usage: patches_apply.sh SOURCE_DIR
set -euo pipefail

source_dir=$(cd "$1" && pwd)
outside=$(mktemp -d)
trap 'rmdir "$outside"' EXIT
export GIT_CEILING_DIRECTORIES=$outside

status=0
count=0
for patch in "$source_dir"/tests/faults/*.patch; do
    count=$((count + 1))
    name=$(basename "$patch")
    if ! grep -q '^Caught by: *[^ ]' "$patch"; then
        echo "FAIL: $name names no suite (a line 'Caught by: SUITE')" >&2
        status=1
    fi
    if ! said=$(cd "$outside" &&
        git apply --check --unsafe-paths --directory="$source_dir" "$patch" 2>&1); then
        echo "FAIL: $name no longer applies; write it again for the tree as it stands:" >&2
        printf '%s\n' "$said" | sed "s|$source_dir/||g" >&2
        status=1
    fi
done
if [ "$count" -eq 0 ]; then
    echo "FAIL: no patch in $source_dir/tests/faults" >&2
    exit 1
fi
[ "$status" -eq 0 ] && echo "PASS: $count patches apply"
exit "$status"
