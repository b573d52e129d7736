#!/usr/bin/env bash
# Fails unless the print module exports exactly one function, the entry point of the interface
# version that print_jobs.h names: a module that also kept an older entry point would be taken
# for that version by a program built against it.
# usage: module_exports.sh MODULE PRINT_JOBS_HEADER
set -euo pipefail
module=$1
header=$2
command -v readelf >/dev/null ||
    { echo "readelf is missing; install the Debian package binutils" >&2; exit 1; }
wanted=$(sed -n 's/.*makePrintJobsSymbol\[\] = "\([^"]*\)".*/\1/p' "$header")
[ -n "$wanted" ] || { echo "FAIL: no makePrintJobsSymbol read from $header" >&2; exit 1; }
# Defined functions and objects bound globally or weakly; the linker's own markers are NOTYPE.
exported=$(readelf --dyn-syms --wide "$module" |
    awk '$7 != "UND" && ($5 == "GLOBAL" || $5 == "WEAK") && ($4 == "FUNC" || $4 == "OBJECT") \
         { print $8 }' | sort)
echo "$(basename "$module") exports: $(echo $exported)"
[ "$exported" = "$wanted" ] ||
    { echo "FAIL: $module must export $wanted alone" >&2; exit 1; }
