#!/usr/bin/env bash
# Peak memory and time per label of a PDF sheet run against its size:
# usage: sheet_memory.sh BUILD_DIR [ROWS...]   (default: 10000 1000000)
#   BASELINE=DIR  another build folder (an earlier commit's), run beside each run of BUILD_DIR
#   CORE=N        pins every run to one CPU
#
# The CSV is generated on the fly and piped into `velmora-label --batch - --sheet A4`, every row
# with texts of its own, into a PDF in a scratch folder that is removed afterwards, once through
# the standard output and once as a file. Both stream page by page: the standard output as it
# is written, the file into the atomic writer's unnamed file, put under its name when it is
# whole. Peak RSS is GNU time's maximum resident set size; a flat run keeps it the same at every
# size, and the last lines give each build's and output's largest size against its smallest.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
rows=("$@")
[ ${#rows[@]} -gt 0 ] || rows=(10000 1000000)
builds=("$build")
[ -z "${BASELINE:-}" ] || builds=("$(cd "$BASELINE" && pwd)" "$build")
pin=()
[ -z "${CORE:-}" ] || pin=(taskset -c "$CORE")
out=$(mktemp -d "${BENCH_OUT:-${TMPDIR:-/tmp}}/velmora-sheet-memory.XXXXXX")
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen

echo "== sheet run peak RSS, A4, 2 x 16 a sheet, PDF on $(stat -f -c %T "$out") =="
run() { # PROGRAM ROWS TARGET
    local program=$1 n=$2 target=$3
    awk -v n="$n" 'BEGIN {
        print "number,line1,line2"
        for (i = 0; i < n; i++)
            printf "%d,ROW %d,LINE TWO OF ROW %d\n", i % 1000, i, i * 7
    }' | if [ "$target" = - ]; then
        /usr/bin/time -f '%M' -o "$out/rss" "${pin[@]}" "$program" --batch - --sheet A4 -o - \
            >"$out/sheets.pdf" 2>"$out/err"
    else
        /usr/bin/time -f '%M' -o "$out/rss" "${pin[@]}" "$program" --batch - --sheet A4 \
            -o "$out/sheets.pdf" 2>"$out/err"
    fi || { tail -3 "$out/err"; exit 1; }
}
: >"$out/table"
for n in "${rows[@]}"; do
    for target in - file; do
        for tree in "${builds[@]}"; do
            start=$(date +%s.%N)
            run "$tree/cli/velmora-label" "$n" "$target"
            end=$(date +%s.%N)
            kb=$(cat "$out/rss")
            echo "$tree $target $n $kb" >>"$out/table"
            awk -v n="$n" -v kb="$kb" -v s="$(echo "$end - $start" | bc)" \
                -v bytes="$(stat -c %s "$out/sheets.pdf")" -v to="$target" -v tree="$tree" 'BEGIN {
                printf "%9d labels to %-4s: peak RSS %7.1f MB, %6.1f s (%.1f us a label), %.0f bytes a label  (%s)\n",
                    n, to, kb / 1024, s, s * 1e6 / n, bytes / n, tree }'
            rm -f "$out/sheets.pdf"
        done
    done
done
# Rows come in the order of the sizes asked for: the first is the smallest.
awk '{ key = $1 " " $2; if (!(key in first)) { first[key] = $4; size[key] = $3; order[++k] = key }
       last[key] = $4; lastsize[key] = $3 }
     END { for (i = 1; i <= k; i++) { key = order[i]; split(key, part, " ")
         printf "flatness to %-4s: %.1f MB at %d labels against %.1f MB at %d: %+.1f %%  (%s)\n",
             part[2], last[key] / 1024, lastsize[key], first[key] / 1024, size[key],
             (last[key] / first[key] - 1) * 100, part[1] } }' "$out/table"
