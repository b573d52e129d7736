#!/usr/bin/env bash
# Puts known faults into a copy of the source tree, one at a time, and expects the suite named
# in each patch ("Caught by: SUITE") to fail with it, after the same suites passed on the copy
# without any fault. It builds the copy, so it is run by hand, not by CTest (tests/README.md).
# usage: tests/faults/run.sh [PATCH...]     (default: every tests/faults/*.patch)
# Environment: JOBS (build jobs, default 6), KEEP=1 keeps the copy for a closer look.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
jobs=${JOBS:-6}
if [ $# -eq 0 ]; then
    set -- "$here"/*.patch
fi
# By absolute path: each is applied from inside the copy.
patches=()
for patch in "$@"; do
    patches+=("$(cd "$(dirname "$patch")" && pwd)/$(basename "$patch")")
done
set -- "${patches[@]}"

work=$(mktemp -d /tmp/velmora-faults.XXXXXX)
if [ "${KEEP:-}" = 1 ]; then
    echo "faults: the copy stays in $work"
else
    trap 'rm -rf "$work"' EXIT
fi
tree=$work/tree
# The copy is no repository: git apply works on its files as patch would, whatever repository
# the temporary folder may lie in.
export GIT_CEILING_DIRECTORIES=$work
build=$work/build
mkdir -p "$tree"

# The tree as it stands, uncommitted changes included, without build trees.
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    tar -C "$source_dir" --null --ignore-failed-read -T - -cf - | tar -C "$tree" -xf -

suite_of() { sed -n 's/^Caught by: *//p' "$1" | head -n 1; }

build_tree() {
    cmake --build "$build" -j "$jobs" >"$work/build.log" 2>&1 || {
        tail -n 40 "$work/build.log" >&2
        return 1
    }
}

run_suite() {
    ctest --test-dir "$build" -R "^$1\$" --output-on-failure >"$work/suite.log" 2>&1
}

suites=$(for patch in "$@"; do suite_of "$patch"; done | sort -u)
echo "faults: building a copy of the tree in $work"
cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON \
    -DVELMORA_BUILD_BENCH=OFF >"$work/configure.log" 2>&1 || {
    cat "$work/configure.log" >&2
    exit 1
}
build_tree
for suite in $suites; do
    if ! run_suite "$suite"; then
        cat "$work/suite.log" >&2
        echo "faults: $suite fails without any fault; nothing can be learnt from it failing" >&2
        exit 1
    fi
done

missed=0
printf '%-42s %-20s %s\n' FAULT SUITE RESULT
for patch in "$@"; do
    name=$(basename "$patch" .patch)
    suite=$(suite_of "$patch")
    # A patch the tree has outgrown is reported and passed over; the others still run.
    if ! (cd "$tree" && git apply "$patch" 2>"$work/apply.log"); then
        result="DOES NOT APPLY: $(head -n 1 "$work/apply.log" | cut -c 1-100)"
        missed=1
    else
        if ! build_tree; then
            result="does not build"
            missed=1
        elif run_suite "$suite"; then
            result="NOT CAUGHT"
            missed=1
        else
            result="caught: $(grep -m 1 -E '^(FAIL!|FAIL:)' "$work/suite.log" | cut -c 1-100 || true)"
        fi
        (cd "$tree" && git apply -R "$patch")
    fi
    printf '%-42s %-20s %s\n' "$name" "$suite" "$result"
done
build_tree
exit "$missed"
