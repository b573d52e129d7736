# Sourced by the suites that need a tool the machine may lack. A missing tool skips the suite
# (exit 77) only where the developer asked for that with OPT_OUT=1, and never under CI=true:
# there a missing tool fails the run, so a green CI means that every suite ran.
# usage: skip_or_fail SUITE OPT_OUT_VARIABLE
skip_or_fail() {
    local suite=$1 opt_out=$2
    if [[ ${CI:-} == true ]]; then
        echo "$suite: FAILED: a required tool is missing and CI=true, where every suite must run" \
            "(${opt_out}=1 skips only outside CI)" >&2
        exit 1
    fi
    if [[ ${!opt_out:-} == 1 ]]; then
        echo "$suite: skipped (${opt_out}=1)"
        exit 77
    fi
    exit 1
}
