#!/usr/bin/env bash
# Fails when an ELF file under any of the folders has an RPATH or RUNPATH entry that is empty or
# relative (neither absolute nor starting with $ORIGIN): the loader takes such an entry from
# the current folder, so a program started there would load a library planted in it.
# usage: search_paths.sh FOLDER...
set -euo pipefail
command -v readelf >/dev/null ||
    { echo "readelf is missing; install the Debian package binutils" >&2; exit 1; }
status=0
checked=0
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    checked=$((checked + 1))
    paths=$(readelf -d --wide "$file" 2>/dev/null |
        sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\2/p')
    [ -n "$paths" ] || continue
    # An empty entry is a colon at either end or two in a row; each other one is looked at.
    bad=""
    case ":$paths:" in *::*) bad="an empty entry" ;; esac
    IFS=: read -r -a entries <<<"$paths"
    for entry in "${entries[@]}"; do
        case "$entry" in '' | /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
        *) bad="${bad:+$bad, }the relative entry '$entry'" ;;
        esac
    done
    if [ -n "$bad" ]; then
        echo "FAIL: $file has $bad in its search path '$paths'" >&2
        status=1
    fi
done < <(find "$@" -type f -size +1k -print0)
# Nothing read means the folders were wrong, not that everything is right.
[ "$checked" -gt 0 ] || { echo "FAIL: no ELF file found under $*" >&2; exit 1; }
echo "$checked ELF files checked"
exit $status
