#!/usr/bin/env bash
# The default label made by velmora-label and by ImageMagick, one process per label, side by
# side; then a 10,000-row batch against ImageMagick's one-process-per-label loop.
# usage: compare_imagemagick.sh BUILD_DIR [ROWS]
#   CONVERT=...    the ImageMagick command (default: convert-im6.q16, magick or convert)
#   BENCH_OUT=DIR  where the labels go (default: a new folder under /tmp); the filesystem
#                  decides much of the batch figure, so say which one you used.
set -euo pipefail

build=$1
rows=${2:-10000}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
renderer="$build/cli/velmora-label"
font=/usr/share/fonts/truetype/opendin/OSP-DIN.ttf
background="$source_dir/resources/backgrounds/background0.bmp"
im_labels=200

convert=${CONVERT:-}
if [ -z "$convert" ]; then
    for candidate in convert-im6.q16 magick convert; do
        if command -v "$candidate" >/dev/null; then
            convert=$(command -v "$candidate")
            break
        fi
    done
fi
for needed in "$renderer" "$convert" "$font" "$background"; do
    [ -e "$needed" ] || { echo "missing: $needed (build with cmake --build BUILD_DIR; imagemagick, fonts-opendin)" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is missing" >&2; exit 1; }

out=${BENCH_OUT:-$(mktemp -d)}
mkdir -p "$out"
trap '[ -z "${BENCH_OUT:-}" ] && rm -rf "$out"' EXIT

# The editor's default texts at the sizes and cell origins of label/render/label_layout.h: twips / 15
# gives pixels; NorthWest gravity puts the top of the text's cell, not its baseline, there.
number="954"
line1="AUXILIARY SYSTEMS 32-2398"
line2="CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR TO BE. A STITCH IN"
line3="TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM."
im_command() { # OUTPUT
    local word
    for word in "$convert" "$background" -density 96 -font "$font" -fill white \
        -gravity NorthWest \
        -pointsize 28 -annotate +12+11 "$number" \
        -pointsize 12 -annotate +67+11 "$line1" \
        -pointsize 7 -annotate +67+27 "$line2" \
        -pointsize 7 -annotate +67+37 "$line3" \
        "BMP3:$1"; do
        printf '%q ' "$word"
    done
}
im_label() { # OUTPUT
    eval "$(im_command "$1")"
}

echo "== one label, one process each (hyperfine, mean) =="
hyperfine -N --warmup 5 --runs 100 --export-csv "$out/one.csv" \
    -n velmora-label "$renderer --force -o $out/renderer.bmp" \
    -n imagemagick "$(im_command "$out/imagemagick.bmp")" >/dev/null
awk -F, '$1 == "velmora-label" {v = $2; vs = $3} $1 == "imagemagick" {m = $2; ms = $3}
    END {
        printf "velmora-label  %8.2f ms ± %.2f\n", v * 1e3, vs * 1e3
        printf "imagemagick    %8.2f ms ± %.2f\n", m * 1e3, ms * 1e3
        printf "ratio velmora-label / imagemagick: %.2f (target <= 1.0)\n", v / m
    }' "$out/one.csv"

echo "== batch of $rows rows =="
csv="$out/labels.csv"
{
    echo "background,number,line1,line2,line3,output"
    for ((i = 0; i < rows; ++i)); do
        printf '%d,%03d,"%s","%s","%s",label-%05d.bmp\n' $((i % 5)) $((i % 1000)) "$line1" "$line2" "$line3" "$i"
    done
} >"$csv"

ns() { date +%s%N; }
batch_rate() { # JOBS -> labels per second
    rm -rf "$out/batch"
    local start end
    start=$(ns)
    "$renderer" --batch "$csv" --out-dir "$out/batch" --jobs "$1" 2>"$out/batch.err" ||
        { cat "$out/batch.err" >&2; exit 1; }
    end=$(ns)
    echo $((rows * 1000000000 / (end - start)))
}
one_core=$(batch_rate 1)
all=$(batch_rate "$(nproc)")

start=$(ns)
for ((i = 0; i < im_labels; ++i)); do
    im_label "$out/im-$i.bmp"
done
end=$(ns)
im_rate=$((im_labels * 1000000000 / (end - start)))

echo "velmora-label --jobs 1:        $one_core labels/s (target >= 10000)"
echo "velmora-label --jobs $(nproc):       $all labels/s"
echo "imagemagick, $im_labels processes:   $im_rate labels/s"
echo "per label vs imagemagick: $((one_core / im_rate)) x on one core, $((all / im_rate)) x on all cores (target >= 100 x)"
echo "labels written to: $out ($(df -T "$out" | awk 'NR == 2 {print $2}'))"
