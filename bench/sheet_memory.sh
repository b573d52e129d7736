#!/usr/bin/env bash
# Peak memory and time per label of a PDF sheet run against its size:
# usage: sheet_memory.sh BUILD_DIR [ROWS...]   (default: 10000 1000000)
#
# The CSV is generated on the fly and piped into `velmora-label --batch - --sheet A4`, every row
# with texts of its own, into a PDF in a scratch folder that is removed afterwards, once through
# the standard output and once as a file. Peak RSS is GNU time's maximum resident set size; a
# flat run keeps it the same at every size.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
rows=("$@")
[ ${#rows[@]} -gt 0 ] || rows=(10000 1000000)
program="$build/cli/velmora-label"
out=$(mktemp -d "${BENCH_OUT:-${TMPDIR:-/tmp}}/velmora-sheet-memory.XXXXXX")
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen

echo "== sheet run peak RSS, A4, 2 x 16 a sheet, PDF on $(stat -f -c %T "$out") =="
# To the standard output, which streams page by page, and to a file, which is still made in
# memory and put under its name in one step.
run() { # ROWS TARGET
    local n=$1 target=$2
    awk -v n="$n" 'BEGIN {
        print "number,line1,line2"
        for (i = 0; i < n; i++)
            printf "%d,ROW %d,LINE TWO OF ROW %d\n", i % 1000, i, i * 7
    }' | if [ "$target" = - ]; then
        /usr/bin/time -f '%M' -o "$out/rss" "$program" --batch - --sheet A4 -o - \
            >"$out/sheets.pdf" 2>"$out/err"
    else
        /usr/bin/time -f '%M' -o "$out/rss" "$program" --batch - --sheet A4 -o "$out/sheets.pdf" \
            2>"$out/err"
    fi || { tail -3 "$out/err"; exit 1; }
}
for n in "${rows[@]}"; do
    for target in - file; do
        start=$(date +%s.%N)
        run "$n" "$target"
        end=$(date +%s.%N)
        awk -v n="$n" -v kb="$(cat "$out/rss")" -v s="$(echo "$end - $start" | bc)" \
            -v bytes="$(stat -c %s "$out/sheets.pdf")" -v to="$target" 'BEGIN {
            printf "%9d labels to %-4s: peak RSS %7.1f MB, %6.1f s (%.1f us a label), %.0f bytes a label\n",
                n, to, kb / 1024, s, s * 1e6 / n, bytes / n }'
        rm -f "$out/sheets.pdf"
    done
done
