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
. "$here/../support/libfuzzer.sh"
suite=registry_fuzz_smoke
registry_src=$here/../../platform/registry
fuzz_work_folder "${2:-}"
cxx=${CLANGXX:-clang++}
fuzz_check_toolchain "$cxx" "clang libclang-rt-14-dev"

"$cxx" "${fuzz_flags[@]}" -Wall -Wextra -Wpedantic -Werror -I"$registry_src/../.." \
    "$here/fuzz_reg_file.cpp" "$registry_src/hive.cpp" "$registry_src/reg_file.cpp" \
    "$registry_src/stand_in_registry.cpp" -o "$work/fuzz_reg_file"

fuzz_run "$work/fuzz_reg_file" "$seconds" "$here/fuzz_reg.dict" "$here/fuzz_corpus" -max_len=65536
