#!/usr/bin/env bash
# The renderer maps no print library while it makes labels, and maps them (and the print module)
# once --print sends a job. Run under tests/print/with_private_cups.sh, which provides the
# print server; each run waits on a CSV from a pipe, so its maps are read while it is at work.
# usage: renderer_print_on_demand.sh VELMORA_LABEL
set -euo pipefail
program=$1
work=$(mktemp -d)
pid=
cleanup() {
    exec 3>&- 2>/dev/null || true
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

print_libraries='/(libQt6PrintSupport\.so[^/]*|libcups\.so[^/]*|velmora-print\.so)$'
mapped() { awk '$6 ~ /\.so/ {print $6}' "/proc/$pid/maps" | sort -u; }
header='number,line1,output'

# Starts the program on a pipe that stays open, writes the header and a row, and waits until
# CONDITION (a shell command) holds.
start() {
    local condition=$1
    shift
    mkfifo "$work/rows"
    "$program" "$@" <"$work/rows" >"$work/log" 2>&1 &
    pid=$!
    exec 3>"$work/rows"
    printf '%s\n1,one,%s/one.png\n' "$header" "$work" >&3
    for _ in $(seq 600); do
        eval "$condition" && return 0
        kill -0 "$pid" 2>/dev/null || { cat "$work/log" >&2; fail "the program ended early"; }
        sleep 0.05
    done
    fail "timed out waiting for: $condition"
}
finish() {
    exec 3>&-
    wait "$pid" || true
    pid=
    rm -f "$work/rows"
}

echo "-- a batch that writes files: the drawing libraries are mapped, the print libraries not"
start '[ -f "$work/one.png" ]' --batch - --out-dir "$work" --allow-outside
mapped >"$work/files"
grep -q '/libQt6Gui\.so' "$work/files" || fail "no libQt6Gui in the renderer's maps"
if grep -E "$print_libraries" "$work/files"; then fail "mapped without --print"; fi
finish

echo "-- --print loads them once it sends a job"
start '[ -n "$(lpstat -o)" ]' --batch - --print
mapped >"$work/printing"
for library in libQt6PrintSupport.so libcups.so velmora-print.so; do
    grep -q "/$library" "$work/printing" || fail "$library is not mapped while printing"
done
finish
echo "PASS"
