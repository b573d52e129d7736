#!/usr/bin/env bash
# What a batch costs beyond writing its files: --jobs 1 beside the file floor (bench_sync's "no
# sync": as many files of a label's size, written the same way, on the same core), the CPU a
# PNG label takes beside a bitmap label's, and the default --jobs beside fixed counts.
# usage: batch_cost.sh BUILD_DIR [ROWS]
#   BENCH_OUT=DIR  the folder written to (default: a new folder under /dev/shm, tmpfs)
#   BASELINE=DIR   another build folder (an earlier commit's), timed in the same rounds
#   CORE=N         the CPU for --jobs 1 and the floor (default 0)
#   ROUNDS=N       rounds, interleaved (default 5); medians are given
set -euo pipefail
build=$(cd "$1" && pwd)
rows=${2:-10000}
rounds=${ROUNDS:-5}
core=${CORE:-0}
baseline=${BASELINE:-}
out=${BENCH_OUT:-$(mktemp -d /dev/shm/batch_cost-XXXXXX)}
mkdir -p "$out"
trap '[ -z "${BENCH_OUT:-}" ] && rm -rf "$out"' EXIT
export XDG_RUNTIME_DIR="$out" XDG_CACHE_HOME="$out/cache"
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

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
    echo "$(((end - start) / rows / 1000)) $(awk -v n="$rows" '{printf "%.0f", ($1 + $2) * 1e6 / n}' "$out/cpu")"
}
floor() {
    mkdir -p "$out/floor"
    taskset -c "$core" "$build/bench/bench_sync" "$out/floor" "$rows" 1 |
        awk '/no sync/ {print $(NF - 1)}'
    rm -rf "$out/floor"
}

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo "written to: $out ($(df -T "$out" | awk 'NR == 2 {print $2}')), $rows rows, $rounds rounds interleaved, medians"
for _ in $(seq "$rounds"); do
    floor >>"$out/r-floor"
    for p in "${programs[@]}"; do
        for format in bmp png; do
            batch "$p" "$format" 1 taskset -c "$core" >>"$out/r-$p-$format-1"
        done
        batch "$p" bmp default >>"$out/r-$p-bmp-default"
        for jobs in 4 8 "$(nproc)"; do
            batch "$p" bmp "$jobs" >>"$out/r-$p-bmp-$jobs"
        done
    done
done
wall() { cut -d' ' -f1 <"$out/r-$1" | median; }
cpu() { cut -d' ' -f2 <"$out/r-$1" | median; }
f=$(median <"$out/r-floor")
echo "file floor (bench_sync, no sync, core $core): $f us a file"
for p in "${programs[@]}"; do
    one=$(wall "$p-bmp-1")
    printf '%-6s --jobs 1, bitmap: %s us a label (%s labels/s); floor / label %.2f (target >= 0.5)\n' \
        "$p" "$one" "$((1000000 / one))" "$(echo "$f / $one" | bc -l)"
    printf '%-6s CPU a label, --jobs 1: PNG %s us, bitmap %s us: %.2f x (target <= 2)\n' \
        "$p" "$(cpu "$p-png-1")" "$(cpu "$p-bmp-1")" "$(echo "$(cpu "$p-png-1") / $(cpu "$p-bmp-1")" | bc -l)"
    printf '%-6s default --jobs %s us a label; --jobs 4 %s, --jobs 8 %s, --jobs %s %s\n' \
        "$p" "$(wall "$p-bmp-default")" "$(wall "$p-bmp-4")" "$(wall "$p-bmp-8")" "$(nproc)" "$(wall "$p-bmp-$(nproc)")"
done
