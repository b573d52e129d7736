#!/usr/bin/env bash
# Every line of each program's --help fits a terminal of 80 columns, in English and in Japanese,
# where a Japanese character takes two columns, and no line breaks inside a bracketed group such
# as [--copies N], which would read as two parts of the usage.
# usage: help_fits_80_columns.sh PROGRAM...
set -euo pipefail

failures=0
for program in "$@"; do
    for lang in C ja_JP.UTF-8; do
        help=$(env -u LC_ALL -u LC_MESSAGES LANG=$lang "$program" --help)
        wide=$(python3 -c '
import sys, unicodedata
for number, line in enumerate(sys.stdin.read().split("\n"), 1):
    columns = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)
    if columns > 80:
        print(f"  line {number}, {columns} columns: {line}")
    depth = 0
    for c in line:
        depth = depth + 1 if c == "[" else max(0, depth - 1) if c == "]" else depth
    if depth > 0:
        print(f"  line {number} ends inside brackets: {line}")
' <<<"$help")
        if [ -n "$wide" ]; then
            echo "FAIL: $(basename "$program") --help under LANG=$lang runs past 80 columns or breaks a group:"
            echo "$wide"
            failures=$((failures + 1))
        fi
    done
done
exit $((failures > 0))
