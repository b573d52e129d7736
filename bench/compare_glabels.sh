#!/usr/bin/env bash
# Sheets of labels as PDF: velmora-label --sheet against the GNOME label designer's batch tool
# (glabels-3-batch) on the same CSV, side by side in one run, and both PDFs checked the same way:
# pages, labels on the first page, every row's text extractable in order, fonts embedded, size.
# usage: compare_glabels.sh BUILD_DIR [ROWS ...]   (default: 1000 10000)
#   BENCH_OUT=DIR  keep the CSVs and PDFs there (default: a new folder under /tmp, removed)
#   BASELINE=DIR   also time another build's velmora-label, in the same rounds
#   ROUNDS=N       rounds of the renderer (default 3), PEER_ROUNDS=N of the peer (default 1: it
#                  takes minutes at 10,000 rows); each program's median is given, never its best
set -euo pipefail

build=$1
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000)
here=$(cd "$(dirname "$0")" && pwd)
renderer="$build/cli/velmora-label"
baseline=${BASELINE:+$BASELINE/cli/velmora-label}
template="$here/glabels/labels.glabels"
for needed in "$renderer" "$template" ${baseline:+"$baseline"}; do
    [ -e "$needed" ] || { echo "missing: $needed" >&2; exit 1; }
done
for tool in glabels-3-batch pdfinfo pdftotext pdffonts; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (glabels, poppler-utils)" >&2; exit 1; }
done

out=${BENCH_OUT:-$(mktemp -d)}
mkdir -p "$out"
trap '[ -z "${BENCH_OUT:-}" ] && rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen

# The peer draws the background as a picture: the renderer's own background 0 with no texts.
"$renderer" --force --number "" --line1 "" --line2 "" --line3 "" -o "$out/background.png" 2>/dev/null
cp "$template" "$out/labels.glabels"

write_csv() { # ROWS FILE
    awk -v rows="$1" 'BEGIN {
        print "background,number,line1,line2,line3"
        for (i = 0; i < rows; i++)
            printf "0,%d,UNIT-%05d AUXILIARY SYSTEMS,\"CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR. ROW %d\",TIME SAVES NINE. IN SPACE NO ONE CAN HEAR YOU SCREAM.\n", i % 1000, i, i
    }' >"$2"
}

# seconds and peak resident kB of one run
timed() { # LOG COMMAND...
    local log=$1
    shift
    /usr/bin/time -f '%e %M' -o "$log" "$@" >/dev/null 2>&1
    cat "$log"
}

# pages, labels on page 1, rows whose text comes back in order, fonts embedded, bytes
check_pdf() { # PDF ROWS
    local pdf=$1 rows=$2 pages first in_order fonts
    pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
    first=$(pdftotext -raw -f 1 -l 1 "$pdf" - | grep -o 'UNIT-[0-9]\{5\}' | wc -l)
    in_order=$(pdftotext -raw "$pdf" - | grep -o 'UNIT-[0-9]\{5\}' |
        awk '{ if ($0 == sprintf("UNIT-%05d", n)) n++ } END { print n + 0 }')
    fonts=$(pdffonts "$pdf" | awk 'NR > 2 { total++; if ($(NF-4) == "yes") embedded++ }
        END { printf "%d/%d embedded", embedded, total }')
    printf '%s pages, %s on page 1, %s/%s rows in order, fonts %s, %s bytes' \
        "$pages" "$first" "$in_order" "$rows" "$fonts" "$(stat -c %s "$pdf")"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo "glabels-3-batch $(dpkg-query -W -f='${Version}' glabels 2>/dev/null || echo '?')"
for rows in "${sizes[@]}"; do
    write_csv "$rows" "$out/labels.csv"
    echo
    echo "== $rows labels, A4, 2 x 16 a sheet =="
    # Interleaved rounds, the peer's among the renderer's; medians of time and memory alike.
    rm -f "$out"/r-*
    for ((round = 0; round < ${ROUNDS:-3} || round < ${PEER_ROUNDS:-1}; ++round)); do
        if ((round < ${ROUNDS:-3})); then
            timed "$out/v.time" "$renderer" --force --batch "$out/labels.csv" \
                --sheet A4 -o "$out/velmora-$rows.pdf" >>"$out/r-velmora"
            [ -z "$baseline" ] || timed "$out/b.time" "$baseline" --force --batch "$out/labels.csv" \
                --sheet A4 -o "$out/baseline-$rows.pdf" >>"$out/r-baseline"
        fi
        if ((round < ${PEER_ROUNDS:-1})); then
            (cd "$out" && timed "$out/g.time" glabels-3-batch -o "$out/glabels-$rows.pdf" labels.glabels) \
                >>"$out/r-peer"
        fi
    done
    best=$(cut -d' ' -f1 <"$out/r-velmora" | median) best_memory=$(cut -d' ' -f2 <"$out/r-velmora" | median)
    peer=$(cut -d' ' -f1 <"$out/r-peer" | median) peer_memory=$(cut -d' ' -f2 <"$out/r-peer" | median)
    if [ -n "$baseline" ]; then
        base_best=$(cut -d' ' -f1 <"$out/r-baseline" | median)
        base_memory=$(cut -d' ' -f2 <"$out/r-baseline" | median)
    fi
    printf '%-16s %8.2f s %8.0f kB  %s\n' "velmora-label" "$best" "$best_memory" \
        "$(check_pdf "$out/velmora-$rows.pdf" "$rows")"
    if [ -n "$baseline" ]; then
        printf '%-16s %8.2f s %8.0f kB  %s\n' "baseline" "$base_best" "$base_memory" \
            "$(check_pdf "$out/baseline-$rows.pdf" "$rows")"
    fi
    printf '%-16s %8.2f s %8.0f kB  %s\n' "glabels-3-batch" "$peer" "$peer_memory" \
        "$(check_pdf "$out/glabels-$rows.pdf" "$rows")"
    velmora_bytes=$(stat -c %s "$out/velmora-$rows.pdf")
    peer_bytes=$(stat -c %s "$out/glabels-$rows.pdf")
    echo "velmora-label: $(echo "scale=1; $peer / $best" | bc) x faster," \
        "$(echo "scale=2; $velmora_bytes / $peer_bytes" | bc) x the size"
    if [ -n "$baseline" ]; then
        echo "baseline: $(echo "scale=1; $peer / $base_best" | bc) x faster," \
            "$(echo "scale=2; $(stat -c %s "$out/baseline-$rows.pdf") / $peer_bytes" | bc) x the size"
    fi
done
