#!/usr/bin/env bash
# Runs the registry case table against the real Win32 API under Wine and against the stand-in,
# and fails unless both answer alike on every row.
#
# usage: wine_compare.sh NATIVE_TABLE REGISTRY_SOURCE_DIR [WORK_DIR]
#   NATIVE_TABLE         the registry_table program built for this system
#   REGISTRY_SOURCE_DIR  platform/registry
#   WORK_DIR             where the Windows build goes (default: a temporary folder)
# Exit 77 (skipped) when mingw-w64 or Wine is missing and VELMORA_SKIP_WINE=1, unless CI=true;
# otherwise that is a failure.
set -euo pipefail

native_table=${1:?usage: wine_compare.sh NATIVE_TABLE REGISTRY_SOURCE_DIR [WORK_DIR]}
registry_src=${2:?usage: wine_compare.sh NATIVE_TABLE REGISTRY_SOURCE_DIR [WORK_DIR]}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/skip_or_fail.sh"
scratch=$(mktemp -d)
work=${3:-$scratch/build}
mkdir -p "$work"

missing=()
for tool in x86_64-w64-mingw32-g++ wine wineboot wineserver iconv; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
    echo "registry_wine: missing ${missing[*]}; install the Debian packages" \
         "g++-mingw-w64-x86-64 wine64 wine"
    rm -rf "$scratch"
    skip_or_fail registry_wine VELMORA_SKIP_WINE
fi

# One prefix for this run, its server folder inside it too (TMPDIR), nothing in $HOME.
export WINEPREFIX=$scratch/prefix TMPDIR=$scratch/tmp DISPLAY= WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$TMPDIR"
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

x86_64-w64-mingw32-g++ -std=c++20 -O2 -static -Wall -Wextra -Wpedantic -Werror \
    -I"$registry_src/../.." \
    "$here/registry_cases.cpp" "$registry_src/win32_registry.cpp" "$here/registry_table_main.cpp" \
    -o "$work/registry_table.exe"

fixture=$scratch/fixture.reg
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$here/fixture.reg.utf8"; } >"$fixture"

started=$SECONDS
wineboot -i >"$scratch/wineboot.log" 2>&1 || { cat "$scratch/wineboot.log"; exit 1; }
wineserver -w
echo "registry_wine: prefix made in $((SECONDS - started)) s"

if ! wine reg import "$(winepath -w "$fixture")" >"$scratch/import.log" 2>&1; then
    echo "registry_wine: 'wine reg import' failed:"
    cat "$scratch/import.log"
    exit 1
fi

wine "$work/registry_table.exe" | tr -d '\r' >"$scratch/wine.txt"
"$native_table" "$fixture" >"$scratch/stand-in.txt"

rows=$(wc -l <"$scratch/wine.txt")
if ((rows == 0)); then
    echo "registry_wine: the Windows table printed nothing"
    exit 1
fi
if ! diff -u --label wine "$scratch/wine.txt" --label stand-in "$scratch/stand-in.txt"; then
    echo "registry_wine: FAILED, the stand-in answers differently from the real API (above)"
    exit 1
fi
cat "$scratch/wine.txt"
echo "registry_wine: $rows rows, the real API under Wine and the stand-in answered alike"
