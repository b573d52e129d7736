#!/usr/bin/env bash
# Peak memory of a batch against its size: usage: batch_memory.sh BUILD_DIR [ROWS...]
#
# Each batch is a CSV generated on the fly and piped into `velmora-label --batch -`, every row
# with texts of its own and a file of its own, so the whole path runs: reading, checks, the
# duplicate check, drawing, encoding, writing. The labels are deleted as they appear (a million
# of them would be 49 GB); the renderer keeps nothing of a written label but its filter bits.
# Peak RSS comes from GNU time's maximum resident set size.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
rows=("$@")
[ ${#rows[@]} -gt 0 ] || rows=(10000 1000000)
program="$build/cli/velmora-label"
jobs=${JOBS:-4}
out=$(mktemp -d "${BENCH_OUT:-${TMPDIR:-/tmp}}/velmora-memory.XXXXXX")
cleaner=
cleanup() {
    [ -z "$cleaner" ] || kill "$cleaner" 2>/dev/null || true
    rm -rf "$out" "$out.rss" "$out.err"
}
trap cleanup EXIT

echo "== batch peak RSS, --jobs $jobs, labels written to $(stat -f -c %T "$out") =="
for n in "${rows[@]}"; do
    rm -rf "${out:?}"/*
    (while :; do find "$out" -maxdepth 1 -name '*.bmp' -delete 2>/dev/null; sleep 0.2; done) &
    cleaner=$!
    start=$(date +%s.%N)
    awk -v n="$n" 'BEGIN {
        print "number,line1,line2,output"
        for (i = 0; i < n; i++)
            printf "%d,ROW %d,LINE TWO OF ROW %d,l%08d.bmp\n", i % 1000, i, i * 7, i
    }' | /usr/bin/time -f '%M' -o "$out.rss" "$program" --batch - --out-dir "$out" \
        --jobs "$jobs" 2>"$out.err" || { tail -3 "$out.err"; exit 1; }
    end=$(date +%s.%N)
    kill "$cleaner" 2>/dev/null || true
    wait "$cleaner" 2>/dev/null || true
    cleaner=
    rss=$(cat "$out.rss")
    rm -f "$out.rss" "$out.err"
    awk -v n="$n" -v kb="$rss" -v s="$(echo "$end - $start" | bc)" \
        'BEGIN { printf "%9d rows: peak RSS %6.1f MB, %5.1f s (%d labels/s)\n", n, kb / 1024, s, n / s }'
done
