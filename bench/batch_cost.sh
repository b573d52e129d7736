#!/usr/bin/env bash
# What a batch costs beyond writing its files: --jobs 1 beside the two file floors of bench_sync
# (as many files of a label's size on the same core, no sync: written the renderer's way, an
# unnamed file linked under its name, and the plain way, open, write, close), the CPU a PNG
# label takes beside a bitmap label's, the default --jobs beside fixed counts, and --jobs 2
# pinned to two CPUs beside --jobs 1 on the first of them and beside two processes of half the
# rows each, --jobs 1 on one of the two CPUs each, into the same folder (what two CPUs give
# when nothing but the filesystem is shared).
# usage: batch_cost.sh BUILD_DIR [ROWS]
#   BENCH_OUT=DIR  the folder written to (default: a new folder under /dev/shm, tmpfs)
#   BASELINE=DIR   another build folder (an earlier commit's), timed in the same rounds
#   CORE=N         the CPU for --jobs 1 and the floors (default 0)
#   CORES=N,M      the two CPUs for --jobs 2 (default CORE and the next one)
#   ROUNDS=N       rounds, interleaved (default 5); medians are given
set -euo pipefail
build=$(cd "$1" && pwd)
rows=${2:-10000}
rounds=${ROUNDS:-5}
core=${CORE:-0}
cores=${CORES:-$core,$((core + 1))}
baseline=${BASELINE:-}
out=${BENCH_OUT:-$(mktemp -d /dev/shm/batch_cost-XXXXXX)}
mkdir -p "$out"
trap '[ -z "${BENCH_OUT:-}" ] && rm -rf "$out"' EXIT
export XDG_RUNTIME_DIR="$out" XDG_CACHE_HOME="$out/cache"
# Medians of any count of rounds; an even count gives a fraction, so every sum is left to awk.
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

line1="AUXILIARY SYSTEMS 32-2398"
line2="CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR TO BE. A STITCH IN"
line3="TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM."
for format in bmp png; do
    {
        echo "background,number,line1,line2,line3,output"
        for ((i = 0; i < rows; ++i)); do
            printf '%d,%03d,"%s","%s","%s",label-%05d.%s\n' $((i % 5)) $((i % 1000)) "$line1" "$line2" "$line3" "$i" "$format"
        done
    } >"$out/$format.csv"
done
half=$(((rows + 1) / 2))
head -n $((half + 1)) "$out/bmp.csv" >"$out/bmp-first.csv"
{
    head -n 1 "$out/bmp.csv"
    tail -n +$((half + 2)) "$out/bmp.csv"
} >"$out/bmp-second.csv"
programs=(after)
[ -z "$baseline" ] || programs+=(before)
program() { [ "$1" = after ] && echo "$build/cli/velmora-label" || echo "$baseline/cli/velmora-label"; }

# Wall time and CPU (user + system) of one batch, in microseconds a label.
batch() { # PROGRAM FORMAT JOBS [PIN...]
    local renderer format=$2 jobs=$3 start end
    renderer=$(program "$1")
    shift 3
    rm -rf "$out/batch"
    start=$(date +%s%N)
    local jobs_option=()
    [ "$jobs" = default ] || jobs_option=(--jobs "$jobs")
    /usr/bin/time -f '%U %S' -o "$out/cpu" "$@" "$renderer" --batch "$out/$format.csv" \
        --out-dir "$out/batch" "${jobs_option[@]}" -q
    end=$(date +%s%N)
    awk -v ns=$((end - start)) -v n="$rows" '{printf "%.1f %.1f\n", ns / n / 1000, ($1 + $2) * 1e6 / n}' "$out/cpu"
}
# The same rows as two processes at once, each with half of them and one CPU of CORES.
pair() { # PROGRAM -> wall microseconds a label
    local renderer start end first second
    renderer=$(program "$1")
    first=${cores%%,*}
    second=${cores#*,}
    rm -rf "$out/batch"
    start=$(date +%s%N)
    taskset -c "$first" "$renderer" --batch "$out/bmp-first.csv" --out-dir "$out/batch" --jobs 1 -q &
    local other=$!
    taskset -c "$second" "$renderer" --batch "$out/bmp-second.csv" --out-dir "$out/batch" --jobs 1 -q
    wait "$other"
    end=$(date +%s%N)
    awk -v ns=$((end - start)) -v n="$rows" 'BEGIN {printf "%.1f\n", ns / n / 1000}'
}
floors() { # -> "LINKED PLAIN", microseconds a file
    mkdir -p "$out/floor"
    taskset -c "$core" "$build/bench/bench_sync" "$out/floor" "$rows" 1 |
        awk '/\(floor\)/ {linked = $(NF - 1)} /\(plain floor\)/ {plain = $(NF - 1)}
            END {print linked, plain}'
    rm -rf "$out/floor"
}

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo "written to: $out ($(df -T "$out" | awk 'NR == 2 {print $2}')), $rows rows, $rounds rounds interleaved, medians"
for _ in $(seq "$rounds"); do
    floors >>"$out/r-floor"
    for p in "${programs[@]}"; do
        for format in bmp png; do
            batch "$p" "$format" 1 taskset -c "$core" >>"$out/r-$p-$format-1"
        done
        batch "$p" bmp 2 taskset -c "$cores" >>"$out/r-$p-bmp-2"
        pair "$p" >>"$out/r-$p-pair"
        batch "$p" bmp default >>"$out/r-$p-bmp-default"
        for jobs in 4 8 "$(nproc)"; do
            batch "$p" bmp "$jobs" >>"$out/r-$p-bmp-$jobs"
        done
    done
done
wall() { cut -d' ' -f1 <"$out/r-$1" | median; }
cpu() { cut -d' ' -f2 <"$out/r-$1" | median; }
f=$(cut -d' ' -f1 <"$out/r-floor" | median)
plain=$(cut -d' ' -f2 <"$out/r-floor" | median)
echo "file floors (bench_sync, no sync, core $core): unnamed file + link $f us a file," \
    "open, write, close $plain us"
for p in "${programs[@]}"; do
    one=$(wall "$p-bmp-1")
    printf '%-6s --jobs 1, bitmap: %s us a label (%.0f labels/s); floor / label %s, plain floor / label %s (target >= 0.65)\n' \
        "$p" "$one" "$(ratio 1000000 "$one")" "$(ratio "$f" "$one")" "$(ratio "$plain" "$one")"
    printf '%-6s --jobs 2 on CPUs %s: %s us a label, %s x --jobs 1 (target >= 1.9)\n' \
        "$p" "$cores" "$(wall "$p-bmp-2")" "$(ratio "$one" "$(wall "$p-bmp-2")")"
    printf '%-6s two processes of half the rows, one on each of CPUs %s: %s us a label, %s x --jobs 1\n' \
        "$p" "$cores" "$(wall "$p-pair")" "$(ratio "$one" "$(wall "$p-pair")")"
    printf '%-6s CPU a label, --jobs 1: PNG %s us, bitmap %s us: %s x (target <= 2)\n' \
        "$p" "$(cpu "$p-png-1")" "$(cpu "$p-bmp-1")" "$(ratio "$(cpu "$p-png-1")" "$(cpu "$p-bmp-1")")"
    printf '%-6s default --jobs %s us a label; --jobs 4 %s, --jobs 8 %s, --jobs %s %s\n' \
        "$p" "$(wall "$p-bmp-default")" "$(wall "$p-bmp-4")" "$(wall "$p-bmp-8")" "$(nproc)" "$(wall "$p-bmp-$(nproc)")"
done
