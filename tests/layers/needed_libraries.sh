#!/usr/bin/env bash
# Fails when the DT_NEEDED entries of a program name a library it must do without.
# usage: needed_libraries.sh REGEX FILE...
set -euo pipefail
pattern=$1
shift
command -v readelf >/dev/null ||
    { echo "readelf is missing; install the Debian package binutils" >&2; exit 1; }
status=0
for file in "$@"; do
    [ -n "$file" ] || continue # a program this build leaves out
    needed=$(readelf -d --wide "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    # Every dynamic program needs the C library; nothing read means readelf read nothing.
    grep -qx 'libc\.so\.[0-9]*' <<<"$needed" ||
        { echo "FAIL: no DT_NEEDED entries read from $file" >&2; exit 1; }
    echo "$(basename "$file"): $(echo $needed)"
    unwanted=$(grep -E "$pattern" <<<"$needed" || true)
    [ -z "$unwanted" ] || { echo "FAIL: $file needs $(echo $unwanted)" >&2; status=1; }
done
exit $status
