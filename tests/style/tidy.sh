#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over every C++ file the build compiles, and
# fails on any finding. Generated files (moc output, resources) are not ours and are left out.
# usage: tidy.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
source "$source_dir/tests/support/skip_or_fail.sh"

if ! command -v run-clang-tidy >/dev/null || ! command -v clang-tidy >/dev/null; then
    echo "tidy: clang-tidy is not installed" >&2
    skip_or_fail tidy VELMORA_SKIP_STYLE
fi
echo "tidy: $(clang-tidy --version | sed -n 's/.*LLVM version/LLVM/p')"
# The whole tree, as the build compiles it: every file's own flags, from the compile database.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
dirs='(about|app|bench|cli|label|platform|tests|tools)'
if ! run-clang-tidy -p "$build_dir" -quiet -j "$(nproc)" "^$source_dir/$dirs/" >"$log" 2>&1; then
    sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E -A3 '(warning|error):' >&2 || cat "$log" >&2
    exit 1
fi
echo "tidy: no findings"
