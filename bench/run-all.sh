#!/usr/bin/env bash
# Every benchmark figure from a Release build folder: usage: run-all.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo
echo "== one label redraw (Google Benchmark, median of 10) =="
"$build/bench/bench_redraw" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
    --benchmark_filter='redraw|encode|savePicture' 2>/dev/null | grep -E '_median|^-|Benchmark'
echo
echo "== making written files durable, per file =="
sync_base=${BENCH_OUT:-${TMPDIR:-/tmp}}
mkdir -p "$sync_base"
sync_dir=$(mktemp -d "$sync_base/bench_sync-XXXXXX")
"$build/bench/bench_sync" "$sync_dir" 2000 3
echo "(on $(df -T "$sync_dir" | awk 'NR == 2 {print $2}'))"
rmdir "$sync_dir"
echo
"$here/compare_imagemagick.sh" "$build"
echo
"$here/batch_memory.sh" "$build"
echo
echo "== sheets of labels as PDF, against glabels-3-batch =="
"$here/compare_glabels.sh" "$build"
echo
"$here/print_sheet.sh" "$build" 2>&1 | grep -v '^W \['
"$here/print_memory.sh" "$build"
echo "== what a batch costs beyond its files =="
"$here/batch_cost.sh" "$build"
echo
echo "== start-up on this machine's fonts and on a desktop's =="
"$here/font_sets.sh" "$build"
"$here/startup/idle_font_switch.sh" "$build"
echo
echo "== one real template against the peer, label positions compared =="
"$here/compare_template.sh" "$build"
echo
"$here/sheet_memory.sh" "$build"
if [ -x "$here/startup/startup.sh" ]; then
    echo
    echo "== start-up =="
    "$here/startup/startup.sh" "$build"
fi
