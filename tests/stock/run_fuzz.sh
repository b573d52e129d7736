#!/usr/bin/env bash
# Builds the fuzzer of the template readers (the catalogue, the user's own templates, page
# names, a file named with --template) with clang's libFuzzer and sanitizers and runs it.
#
# usage: run_fuzz.sh [SECONDS] [WORK_DIR]
#   SECONDS   how long to fuzz (default 30)
#   WORK_DIR  build, grown corpus and crash inputs (default: a temporary folder, removed after
#             a clean run). The committed seeds in fuzz_corpus/ are read, never written.
# Exit 77 (skipped) when clang, its libFuzzer runtime or Qt's development files are missing and
# VELMORA_SKIP_FUZZ=1, unless CI=true; otherwise that is a failure.
set -euo pipefail

seconds=${1:-30}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/skip_or_fail.sh"
. "$here/../support/libfuzzer.sh"
suite=template_fuzz_smoke
root=$(cd "$here/../.." && pwd)
fuzz_qt_toolchain "${2:-}"

# Includes name their folder from the project's root.
includes=(-I"$root")
sources=(cli/nearest_option.cpp cli/stock_file.cpp cli/stock_options.cpp
         label/sheet/named_sheets.cpp
         label/stock/file_bytes.cpp label/stock/label_in_cell.cpp label/stock/quoted.cpp
         label/stock/stock_length.cpp label/stock/stock_template.cpp
         label/stock/template_catalogue.cpp label/stock/template_file.cpp)
# shellcheck disable=SC2086 # pkg-config's words are separate arguments
"$cxx" "${fuzz_flags[@]}" -fPIC -Wall -Wextra -Wpedantic -Werror "${includes[@]}" \
    "$here/fuzz_template_reader.cpp" "${sources[@]/#/$root/}" $qt -o "$work/fuzz_template_reader"

# The target keeps its files in a folder of its own, removed after the run.
TMPDIR=$work fuzz_run "$work/fuzz_template_reader" "$seconds" "$here/fuzz_template.dict" \
    "$here/fuzz_corpus" -max_len=16384
