#!/usr/bin/env bash
# The redraw and encoding benchmarks of one or more builds in interleaved rounds: each build in
# turn, a short run of every benchmark chosen, again and again, so that a machine whose speed
# moves between minutes moves every build alike. Prints each benchmark's CPU time a build, the
# median of the rounds and the fastest round.
# usage: redraw_rounds.sh ROUNDS FILTER BUILD_DIR...
#   CORE=N      the CPU the runs are pinned to (default 9)
#   MIN_TIME=S  seconds a benchmark a round (default 0.2)
set -euo pipefail
rounds=$1 filter=$2
shift 2
core=${CORE:-9}
min_time=${MIN_TIME:-0.2}
out=$(mktemp -d "${TMPDIR:-/tmp}/redraw_rounds-XXXXXX")
trap 'rm -rf "$out"' EXIT
export XDG_RUNTIME_DIR="$out" QT_QPA_PLATFORM=offscreen
chmod 700 "$out"
for ((round = 0; round < rounds; ++round)); do
    build=0
    for dir in "$@"; do
        taskset -c "$core" "$dir/bench/bench_redraw" --benchmark_filter="$filter" \
            --benchmark_min_time="$min_time" --benchmark_format=csv 2>/dev/null |
            awk -F, -v build="$build" '/^"/ { gsub(/"/, "", $1); print build, $1, $4 }' >>"$out/times"
        build=$((build + 1))
    done
done
printf '%-28s' "benchmark (CPU ns)"
for dir in "$@"; do printf '  %-20s' "$(basename "$(dirname "$dir")")/$(basename "$dir")"; done
echo
awk '{ print $2 }' "$out/times" | sort -u >"$out/names"
while read -r name; do
    printf '%-28s' "$name"
    for ((build = 0; build < $#; ++build)); do
        awk -v build="$build" -v name="$name" '$1 == build && $2 == name { print $3 }' "$out/times" |
            sort -n | awk '{ t[NR] = $1 } END {
                median = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
                printf "  %8.0f (%8.0f)  ", median, t[1] }'
    done
    echo
done <"$out/names"
