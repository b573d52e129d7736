#!/usr/bin/env bash
# Builds the fuzzer of the renderer's CSV, sheet and template inputs with clang's libFuzzer and
# sanitizers and runs it.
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
suite=sheet_fuzz_smoke
root=$(cd "$here/../.." && pwd)
fuzz_qt_toolchain "${2:-}"

# Includes name their folder from the project's root.
includes=(-I"$root")
sources=(label/batch/csv.cpp label/batch/csv_schema.cpp label/batch/item_key.cpp
         label/batch/row_source.cpp label/batch/text_encoding.cpp
         cli/nearest_option.cpp cli/option_registry.cpp cli/print_options.cpp cli/stock_file.cpp
         cli/stock_options.cpp
         label/render/label_layout.cpp
         label/sheet/named_sheets.cpp label/sheet/sheet_layout.cpp label/sheet/sheet_request.cpp
         label/sheet/stock_sheets.cpp
         label/stock/file_bytes.cpp label/stock/label_in_cell.cpp label/stock/quoted.cpp
         label/stock/stock_length.cpp label/stock/stock_template.cpp
         label/stock/template_catalogue.cpp label/stock/template_file.cpp)
# shellcheck disable=SC2086 # pkg-config's words are separate arguments
"$cxx" "${fuzz_flags[@]}" -fPIC -Wall -Wextra -Wpedantic -Werror "${includes[@]}" \
    "$here/fuzz_sheet_inputs.cpp" "${sources[@]/#/$root/}" $qt -o "$work/fuzz_sheet_inputs"

fuzz_run "$work/fuzz_sheet_inputs" "$seconds" "$here/fuzz_sheet.dict" "$here/fuzz_corpus" \
    -max_len=8192
