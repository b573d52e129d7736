#!/usr/bin/env bash
# Fails when a C++ file of the project is not laid out as .clang-format says. The layout of a
# file depends on the formatter's version, so the version is pinned: the one Debian 12 ships.
# usage: formatted.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
source "$source_dir/tests/support/skip_or_fail.sh"
wanted_major=14

if ! command -v clang-format >/dev/null; then
    echo "formatting: clang-format is not installed" >&2
    skip_or_fail formatting VELMORA_SKIP_STYLE
fi
version=$(clang-format --version)
major=$(sed -n 's/.*clang-format version \([0-9]*\)\..*/\1/p' <<<"$version")
if [[ $major != "$wanted_major" ]]; then
    echo "formatting: needs clang-format $wanted_major, found: $version" >&2
    skip_or_fail formatting VELMORA_SKIP_STYLE
fi
echo "formatting: $version"

cd "$source_dir"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
unformatted=()
for file in "${files[@]}"; do
    [[ -f $file ]] || continue
    if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
        unformatted+=("$file")
    fi
done
if ((${#unformatted[@]})); then
    echo "formatting: ${#unformatted[@]} of ${#files[@]} files are not formatted; run:" >&2
    echo "    clang-format -i ${unformatted[*]}" >&2
    exit 1
fi
echo "formatting: ${#files[@]} files formatted"
