#!/usr/bin/env bash
# A suite whose tool is missing may skip (77) only when asked to outside CI; under CI=true it
# fails (1) even when asked to skip, so a green CI means every suite ran.
# usage: skip_rule_test.sh TESTS_SOURCE_DIR
set -euo pipefail

tests=${1:?usage: skip_rule_test.sh TESTS_SOURCE_DIR}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A PATH that holds only what the scripts need to get as far as looking for their tools.
bare=$scratch/bin
mkdir -p "$bare"
for tool in bash dirname mktemp mkdir rm; do
    ln -s "$(command -v "$tool")" "$bare/$tool"
done

wine() {
    env -i PATH="$bare" "$@" "$bare/bash" "$tests/registry/wine_compare.sh" /bin/true \
        "$tests/../platform/registry" "$scratch/wine"
}
fuzz() {
    env -i PATH="$PATH" CLANGXX="$scratch/no-such-clang++" "$@" \
        bash "$tests/registry/run_fuzz.sh" 1 "$scratch/fuzz"
}

package() {
    env -i PATH="$bare" "$@" "$bare/bash" "$tests/package/package_test.sh" "$tests/.." \
        "$scratch/package"
}

failures=0
# row SUITE STATUS PHRASE [VARIABLE=VALUE...]: the status, and a phrase that says why.
row() {
    local suite=$1 expected=$2 phrase=$3 status=0
    shift 3
    "$suite" "$@" >"$scratch/out" 2>&1 || status=$?
    if [ "$status" = "$expected" ] && grep -qF -- "$phrase" "$scratch/out"; then
        echo "PASS: $suite $* -> $status"
    else
        echo "FAIL: $suite $* exited with $status, expected $expected saying '$phrase':" >&2
        cat "$scratch/out" >&2
        failures=$((failures + 1))
    fi
}

row wine 77 "skipped (VELMORA_SKIP_WINE=1)" VELMORA_SKIP_WINE=1
row wine 1 "CI=true, where every suite must run" VELMORA_SKIP_WINE=1 CI=true
row wine 1 "install the Debian packages"
row fuzz 77 "skipped (VELMORA_SKIP_FUZZ=1)" VELMORA_SKIP_FUZZ=1
row fuzz 1 "CI=true, where every suite must run" VELMORA_SKIP_FUZZ=1 CI=true
row fuzz 1 "install the Debian packages"
row package 77 "skipped (VELMORA_SKIP_PACKAGE=1)" VELMORA_SKIP_PACKAGE=1
row package 1 "CI=true, where every suite must run" VELMORA_SKIP_PACKAGE=1 CI=true
row package 1 "tools/install-deps.sh test installs them"
exit $((failures > 0))
