#!/usr/bin/env bash
# Printing a sheet run: velmora-label --print against the two steps it replaces, -o file.pdf then
# lp file.pdf, in one run on a private CUPS server (tests/print/with_private_cups.sh) whose
# backend writes each job to a file. Each figure runs from the program's start until the job's
# file is complete in the backend's folder, and both jobs are checked to be the same document.
# usage: print_sheet.sh BUILD_DIR [ROWS]   (default 10000)
set -euo pipefail

build=$(cd "$1" && pwd)
rows=${2:-10000}
here=$(cd "$(dirname "$0")" && pwd)
renderer="$build/cli/velmora-label"
[ -x "$renderer" ] || { echo "missing: $renderer" >&2; exit 1; }

if [ -z "${VELMORA_CUPS_OUT:-}" ]; then
    exec "$here/../tests/print/with_private_cups.sh" "$0" "$build" "$rows"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
awk -v rows="$rows" 'BEGIN {
    print "background,number,line1,line2,line3"
    for (i = 0; i < rows; i++)
        printf "%d,%d,UNIT-%05d AUXILIARY SYSTEMS,\"CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR. ROW %d\",TIME SAVES NINE.\n", i % 5, i % 1000, i, i
}' >"$work/labels.csv"

now() { date +%s.%N; }
# Waits until job N's file is whole (the backend renames it into place when done).
arrived() { while [ ! -f "$VELMORA_CUPS_OUT/job-$1.bin" ]; do sleep 0.005; done; }

echo "== $rows labels on A4 sheets to a print queue (file backend), one run each =="
start=$(now)
"$renderer" --batch "$work/labels.csv" --sheet A4 --print --quiet
arrived 1
print_seconds=$(echo "$(now) - $start" | bc)

start=$(now)
"$renderer" --batch "$work/labels.csv" --sheet A4 --quiet -o "$work/labels.pdf"
lp -s "$work/labels.pdf"
arrived 2
two_step_seconds=$(echo "$(now) - $start" | bc)

# The same document; only its metadata (title, creation time) may differ.
for job in 1 2; do
    pdftotext "$VELMORA_CUPS_OUT/job-$job.bin" "$work/text-$job"
    pdffonts "$VELMORA_CUPS_OUT/job-$job.bin" | awk 'NR > 2 {print $2, $3, $4}' >"$work/fonts-$job"
done
cmp -s "$work/text-1" "$work/text-2" && cmp -s "$work/fonts-1" "$work/fonts-2" ||
    { echo "FAIL: the two jobs are not the same document" >&2; exit 1; }
pages=$(pdfinfo "$VELMORA_CUPS_OUT/job-1.bin" | awk '/^Pages:/ {print $2}')
bytes=$(stat -c %s "$VELMORA_CUPS_OUT/job-1.bin")
printf '%-40s %8.2f s\n' "velmora-label --print" "$print_seconds"
printf '%-40s %8.2f s\n' "velmora-label -o labels.pdf; lp labels.pdf" "$two_step_seconds"
echo "(both jobs the same document, text and fonts: $pages pages, $bytes bytes)"
