#!/usr/bin/env bash
# Every benchmark figure from a Release build folder: usage: run-all.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo
echo "== one label redraw (Google Benchmark, median of 10) =="
"$build/bench/bench_redraw" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
    --benchmark_filter='redraw|encodeBitmap|savePicture' 2>/dev/null | grep -E '_median|^-|Benchmark'
echo
"$here/compare_imagemagick.sh" "$build"
echo
"$here/batch_memory.sh" "$build"
if [ -x "$here/startup/startup.sh" ]; then
    echo
    echo "== start-up =="
    "$here/startup/startup.sh" "$build"
fi
