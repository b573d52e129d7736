# Sourced by the fuzzing smoke suites: the work folder, the toolchain check and the bounded run
# they share. Each needs `suite` set and skip_or_fail.sh sourced, and calls fuzz_work_folder
# (or fuzz_qt_toolchain) first.

fuzz_flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

# Sets `work`, the folder for the build, the grown corpus and crash inputs: the one given, kept
# afterwards, or a temporary one (`keep` 0) removed after a clean run.
# usage: fuzz_work_folder [FOLDER]
fuzz_work_folder() {
    work=$1
    keep=1
    if [[ -z $work ]]; then
        work=$(mktemp -d)
        keep=0
    fi
    mkdir -p "$work"
}

# usage: fuzz_unavailable WHY PACKAGES
fuzz_unavailable() {
    echo "$suite: $1; install the Debian packages $2"
    ((keep)) || rm -rf "$work"
    skip_or_fail "$suite" VELMORA_SKIP_FUZZ
}

# Fails, or skips where allowed, unless CXX links a libFuzzer target with the sanitizers.
# usage: fuzz_check_toolchain CXX PACKAGES
fuzz_check_toolchain() {
    command -v "$1" >/dev/null || fuzz_unavailable "$1 not found" "$2"
    printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
        >"$work/probe.cpp"
    "$1" "${fuzz_flags[@]}" "$work/probe.cpp" -o "$work/probe" 2>/dev/null ||
        fuzz_unavailable "$1 cannot link -fsanitize=fuzzer" "$2"
}

# The two suites that fuzz the project's Qt code: sets `work` as fuzz_work_folder does, `cxx`
# (CLANGXX or clang++) once it links a fuzzer, and `qt`, the flags of Qt Core and Gui.
# usage: fuzz_qt_toolchain [FOLDER]
fuzz_qt_toolchain() {
    fuzz_work_folder "$1"
    cxx=${CLANGXX:-clang++}
    local packages="clang libclang-rt-14-dev qt6-base-dev"
    fuzz_check_toolchain "$cxx" "$packages"
    qt=$(pkg-config --cflags --libs Qt6Core Qt6Gui 2>/dev/null) ||
        fuzz_unavailable "Qt6 Core/Gui not found" "$packages"
}

# Runs the target for SECONDS over the grown corpus and the committed seeds, and exits 1 with
# the log's tail on a crash, a leak or a sanitizer report.
# usage: fuzz_run TARGET SECONDS DICT SEEDS [LIBFUZZER_OPTION...]
fuzz_run() {
    local target=$1 seconds=$2 dict=$3 seeds=$4
    shift 4
    mkdir -p "$work/corpus" "$work/artifacts"
    if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -dict="$dict" -artifact_prefix="$work/artifacts/" "$@" \
        "$work/corpus" "$seeds" >"$work/fuzz.log" 2>&1; then
        tail -n 60 "$work/fuzz.log"
        echo "$suite: FAILED, the input that broke it is in $work/artifacts/"
        exit 1
    fi
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/fuzz.log" ||
        true
    echo "$suite: ${seconds} s without a crash"
    ((keep)) || rm -rf "$work"
}
