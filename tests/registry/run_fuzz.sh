#!/usr/bin/env bash
# Builds the .reg parser fuzzer with clang's libFuzzer and sanitizers and runs it.
#
# usage: run_fuzz.sh [SECONDS] [WORK_DIR]
#   SECONDS   how long to fuzz (default 30)
#   WORK_DIR  build, grown corpus and crash inputs (default: a temporary folder, removed after
#             a clean run). The committed seeds in fuzz_corpus/ are read, never written.
# Exit 77 (skipped) when clang or its libFuzzer runtime is missing and VELMORA_SKIP_FUZZ=1,
# unless CI=true; otherwise that is a failure.
set -euo pipefail

seconds=${1:-30}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/skip_or_fail.sh"
registry_src=$here/../../platform/registry
work=${2:-}
keep=1
if [[ -z $work ]]; then
    work=$(mktemp -d)
    keep=0
fi
mkdir -p "$work/corpus" "$work/artifacts"
cxx=${CLANGXX:-clang++}

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
unavailable() {
    echo "registry_fuzz_smoke: $1; install the Debian packages clang libclang-rt-14-dev"
    ((keep)) || rm -rf "$work"
    skip_or_fail registry_fuzz_smoke VELMORA_SKIP_FUZZ
}
command -v "$cxx" >/dev/null || unavailable "$cxx not found"
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$work/probe.cpp"
"$cxx" "${flags[@]}" "$work/probe.cpp" -o "$work/probe" 2>/dev/null ||
    unavailable "$cxx cannot link -fsanitize=fuzzer"

"$cxx" "${flags[@]}" -Wall -Wextra -Wpedantic -Werror -I"$registry_src" -I"$registry_src/../.." \
    "$here/fuzz_reg_file.cpp" "$registry_src/hive.cpp" "$registry_src/reg_file.cpp" \
    "$registry_src/stand_in_registry.cpp" -o "$work/fuzz_reg_file"

if ! "$work/fuzz_reg_file" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -dict="$here/fuzz_reg.dict" \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$here/fuzz_corpus" \
    >"$work/fuzz.log" 2>&1; then
    tail -n 60 "$work/fuzz.log"
    echo "registry_fuzz_smoke: FAILED, the input that broke it is in $work/artifacts/"
    exit 1
fi
grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/fuzz.log" || true
echo "registry_fuzz_smoke: ${seconds} s without a crash"
((keep)) || rm -rf "$work"
