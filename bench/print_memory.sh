#!/usr/bin/env bash
# Peak memory of printing a sheet run against its size, beside the same run to -o -:
# usage: print_memory.sh BUILD_DIR [ROWS...]   (default: 10000 1000000)
#   BASELINE=DIR  another build folder (an earlier commit's), run beside each run of BUILD_DIR
#
# On a private CUPS server with a file backend (tests/print/with_private_cups.sh), a generated CSV
# is piped into `velmora-label --batch - --sheet A4 --print`, every row with texts of its own, and
# once into `-o -` to /dev/null. Peak RSS is GNU time's maximum resident set size; the job's
# file is waited for, its size noted and removed. A run that streams into its job stays as flat
# as -o - does.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
rows=("$@")
[ ${#rows[@]} -gt 0 ] || rows=(10000 1000000)
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${VELMORA_CUPS_OUT:-}" ]; then
    exec "$here/../tests/print/with_private_cups.sh" "$0" "$build" "${rows[@]}"
fi
builds=("$build")
[ -z "${BASELINE:-}" ] || builds=("$(cd "$BASELINE" && pwd)" "$build")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

csv() {
    awk -v n="$1" 'BEGIN {
        print "number,line1,line2"
        for (i = 0; i < n; i++)
            printf "%d,ROW %d,LINE TWO OF ROW %d\n", i % 1000, i, i * 7
    }'
}
job=0
echo "== sheet run peak RSS, A4, 2 x 16 a sheet, to a print queue and to -o - =="
for n in "${rows[@]}"; do
    for tree in "${builds[@]}"; do
        program="$tree/cli/velmora-label"
        csv "$n" | /usr/bin/time -f '%M' -o "$work/rss" "$program" --batch - --sheet A4 \
            --print --quiet 2>"$work/err" || { tail -3 "$work/err"; exit 1; }
        job=$((job + 1))
        while [ ! -f "$VELMORA_CUPS_OUT/job-$job.bin" ]; do sleep 0.05; done
        bytes=$(stat -c %s "$VELMORA_CUPS_OUT/job-$job.bin")
        rm -f "$VELMORA_CUPS_OUT/job-$job".*
        printf '%9d labels to --print: peak RSS %7.1f MB, job %.0f bytes  (%s)\n' \
            "$n" "$(echo "$(cat "$work/rss") / 1024" | bc -l)" "$bytes" "$tree"
    done
    csv "$n" | /usr/bin/time -f '%M' -o "$work/rss" "$build/cli/velmora-label" --batch - \
        --sheet A4 -o - >/dev/null 2>"$work/err" || { tail -3 "$work/err"; exit 1; }
    printf '%9d labels to -o -   : peak RSS %7.1f MB  (%s)\n' \
        "$n" "$(echo "$(cat "$work/rss") / 1024" | bc -l)" "$build"
done
