#!/usr/bin/env bash
# The editor answers --version, --help and a wrong option from its command line alone: with no
# display at all, in the user's language, without the window. Qt's own options still reach the
# toolkit, and without XDG_RUNTIME_DIR the window opens without Qt's notice about it.
# usage: command_line.sh EDITOR
set -uo pipefail

editor=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run LANG ARGUMENT...: the editor with no display and no runtime folder; sets status, out, err.
run() {
    local lang=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR -u LC_ALL \
        -u LC_MESSAGES LANG="$lang" "$editor" "$@" >"$scratch/out" 2>"$scratch/err"
    status=$?
    out=$(cat "$scratch/out")
    err=$(cat "$scratch/err")
}

# expect WHAT STATUS OUT_PATTERN ERR_PATTERN: the last run ended so; an empty pattern means empty.
expect() {
    local what=$1 want_status=$2 want_out=$3 want_err=$4
    [ "$status" = "$want_status" ] || fail "$what: exit status $status, not $want_status"
    if [ -z "$want_out" ]; then
        [ -z "$out" ] || fail "$what: unexpected standard output: $out"
    elif ! grep -qE -- "$want_out" <<<"$out"; then
        fail "$what: standard output lacks /$want_out/: $out"
    fi
    if [ -z "$want_err" ]; then
        [ -z "$err" ] || fail "$what: unexpected standard error: $err"
    elif ! grep -qE -- "$want_err" <<<"$err"; then
        fail "$what: standard error lacks /$want_err/: $err"
    fi
}

japanese='[ぁ-んァ-ン一-龥]'

run C --version
expect "--version" 0 '^velmora-label-editor [0-9]+\.[0-9]+\.[0-9]+$' ''
run C -v
expect "-v" 0 '^velmora-label-editor [0-9]+\.[0-9]+\.[0-9]+$' ''
run C --help
expect "--help in English" 0 '^Usage: velmora-label-editor' ''
grep -q "$japanese" <<<"$out" && fail "--help under LANG=C has Japanese in it"
run ja_JP.UTF-8 --help
expect "--help in Japanese" 0 '^使い方: velmora-label-editor' ''
grep -q 'Usage' <<<"$out" && fail "--help under LANG=ja_JP.UTF-8 is in English"
run C --bogus
expect "an unknown option" 2 '' '^velmora-label-editor: unknown option --bogus'
run ja_JP.UTF-8 --bogus
expect "an unknown option in Japanese" 2 '' '^velmora-label-editor: --bogus というオプションはありません'
run C labels.csv
expect "an argument" 2 '' "unexpected argument 'labels.csv'"
run C -display
expect "a Qt option without its value" 2 '' '-display needs a value'

# Qt's options and their values are let through to the toolkit.
run C -display :99 -style Fusion -stylesheet=x.qss -reverse --version
expect "Qt's options before --version" 0 '^velmora-label-editor ' ''

# The window itself: -platform names where it goes, so no display is needed; still running
# when the time is up means it opened.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR \
    timeout 8 "$editor" -platform offscreen >"$scratch/out" 2>"$scratch/err"
status=$?
[ "$status" = 124 ] || fail "-platform offscreen: the editor ended with $status: $(cat "$scratch/err")"
grep -q 'XDG_RUNTIME_DIR' "$scratch/err" && fail "the editor passed on Qt's runtime folder notice"

exit $((failures > 0))
