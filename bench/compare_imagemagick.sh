#!/usr/bin/env bash
# The default label made by velmora-label and by ImageMagick, one process per label, side by
# side, the four texts in the same face in both (checked on the outputs), both started directly
# and the same way, beside the toolkit's own floor (bench_qt_floor); then a batch of ROWS rows
# with --jobs 1, 4 and as many jobs as the script was given CPUs, those two pinned to them.
# usage: compare_imagemagick.sh BUILD_DIR [ROWS]
#   CONVERT=...    ImageMagick's convert (default: /usr/bin/convert of the imagemagick package)
#   BENCH_OUT=DIR  where the labels go (default: a new folder under /tmp); the filesystem
#                  decides much of the batch figure, so say which one you used.
#   CORE=N         pin the one-process and --jobs 1 runs to this CPU (default: not pinned)
#   CORES=LIST     the CPUs of the --jobs 4 and all-CPU batches (default: every CPU this script
#                  may run on, so under `taskset -c 13,14` those two); their count is printed
set -euo pipefail

build=$1
rows=${2:-10000}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
renderer="$build/cli/velmora-label"
floor_program="$build/bench/bench_qt_floor"
font=/usr/share/fonts/truetype/opendin/OSP-DIN.ttf
background="$source_dir/resources/backgrounds/background0.bmp"
convert=${CONVERT:-/usr/bin/convert}
processes=200
rounds=3

for needed in "$renderer" "$floor_program" "$convert" "$font" "$background"; do
    [ -e "$needed" ] || { echo "missing: $needed (build with cmake --build BUILD_DIR; imagemagick, fonts-opendin)" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is missing" >&2; exit 1; }

out=${BENCH_OUT:-$(mktemp -d)}
mkdir -p "$out"
trap '[ -z "${BENCH_OUT:-}" ] && rm -rf "$out"' EXIT
pin=()
[ -n "${CORE:-}" ] && pin=(taskset -c "$CORE")
# The batches with several jobs get these CPUs and no others, pinned, and as many jobs as there
# are of them: under taskset the script's own affinity is the set it was given.
cores=${CORES:-$(taskset -pc $$ | sed 's/.*: //')}
core_count=$(taskset -c "$cores" nproc)
many=(taskset -c "$cores")

# shellcheck source=bench/one_label.sh
source "$here/one_label.sh"

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
ns() { date +%s%N; }

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo "labels written to: $out ($(df -T "$out" | awk 'NR == 2 {print $2}'))"

# hyperfine starts each command itself without a shell (-N), splitting the line as a shell
# would; every argument is quoted for that, so each program is exec'd directly, no xargs.
quoted() { printf '%q ' "$@"; }
echo "== one label, one process each (hyperfine, mean${CORE:+, core $CORE}) =="
hyperfine -N --warmup 10 --runs 100 --export-csv "$out/one.csv" \
    -n velmora-label "$(quoted "${pin[@]}" "${vl_label[@]}" "$out/renderer.bmp")" \
    -n imagemagick "$(quoted "${pin[@]}" "${im_label[@]}" "BMP3:$out/imagemagick.bmp")" \
    -n qt-floor "$(quoted "${pin[@]}" "$floor_program")" >/dev/null
same_label "$out/renderer.bmp" "$out/imagemagick.bmp"
awk -F, '$1 == "velmora-label" {v = $2; vs = $3} $1 == "imagemagick" {m = $2; ms = $3}
    $1 == "qt-floor" {q = $2; qs = $3}
    END {
        printf "velmora-label  %8.2f ms ± %.2f\n", v * 1e3, vs * 1e3
        printf "imagemagick    %8.2f ms ± %.2f\n", m * 1e3, ms * 1e3
        printf "Qt floor       %8.2f ms ± %.2f (a QGuiApplication on the renderer'"'"'s platform, ended at once)\n", q * 1e3, qs * 1e3
        printf "ratio velmora-label / imagemagick: %.2f (target <= 1.1); Qt floor / imagemagick %.2f\n", v / m, q / m
    }' "$out/one.csv"

# $processes processes in a row, each started directly by this shell; rounds alternate the two
# programs so that drift in the machine's load touches both alike.
loop_rate() { # NAME -> labels per second
    local start end i
    start=$(ns)
    for ((i = 0; i < processes; ++i)); do
        if [ "$1" = im ]; then
            "${pin[@]}" "${im_label[@]}" "BMP3:$out/loop-im-$i.bmp"
        else
            "${pin[@]}" "${vl_label[@]}" "$out/loop-vl-$i.bmp"
        fi
    done
    end=$(ns)
    echo $((processes * 1000000000 / (end - start)))
}
for _ in $(seq "$rounds"); do
    loop_rate vl >>"$out/loop-vl"
    loop_rate im >>"$out/loop-im"
done
vl_loop=$(median <"$out/loop-vl")
im_loop=$(median <"$out/loop-im")
echo "== $processes processes in a row (median of $rounds) =="
echo "velmora-label: $vl_loop labels/s   imagemagick: $im_loop labels/s"

echo "== batch of $rows rows (median of $rounds; --jobs 4 and --jobs $core_count on CPUs $cores, $core_count CPUs) =="
csv="$out/labels.csv"
{
    echo "background,number,line1,line2,line3,output"
    for ((i = 0; i < rows; ++i)); do
        printf '%d,%03d,"%s","%s","%s",label-%05d.bmp\n' $((i % 5)) $((i % 1000)) "$line1" "$line2" "$line3" "$i"
    done
} >"$csv"
batch_rate() { # JOBS [PIN...] -> labels per second
    local jobs=$1 start end
    shift
    rm -rf "$out/batch"
    start=$(ns)
    "$@" "$renderer" --batch "$csv" --out-dir "$out/batch" --jobs "$jobs" 2>"$out/batch.err" ||
        { cat "$out/batch.err" >&2; exit 1; }
    end=$(ns)
    echo $((rows * 1000000000 / (end - start)))
}
for _ in $(seq "$rounds"); do
    batch_rate 1 "${pin[@]}" >>"$out/jobs1"
    batch_rate 4 "${many[@]}" >>"$out/jobs4"
    batch_rate "$core_count" "${many[@]}" >>"$out/jobsall"
done
one=$(median <"$out/jobs1")
four=$(median <"$out/jobs4")
all=$(median <"$out/jobsall")
echo "velmora-label --jobs 1:   $one labels/s (target >= 10000 on tmpfs, >= 8000 on ext4)"
echo "velmora-label --jobs 4 on $core_count CPUs ($cores):   $four labels/s: $(awk -v a="$four" -v b="$one" 'BEGIN {printf "%.2f", a / b}') x --jobs 1 (target >= 3.5 on 4 CPUs or more)"
echo "velmora-label --jobs $core_count on $core_count CPUs ($cores):  $all labels/s"
echo "per label vs imagemagick's processes: $(awk -v a="$one" -v b="$im_loop" 'BEGIN {printf "%.0f", a / b}') x on one core," \
    "$(awk -v a="$all" -v b="$im_loop" 'BEGIN {printf "%.0f", a / b}') x on $core_count cores"
rm -rf "$out/batch" "$out"/loop-*.bmp
