#!/usr/bin/env bash
# The end-to-end session must stop the program and the X server and remove its folder whether a
# check fails or the run itself is stopped.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
record=$(mktemp)
trap 'rm -f "$record"' EXIT

# A check inside a session: notes what it started, then fails or waits to be stopped.
session='
set -euo pipefail
. "$1/xvfb_session.sh"
trap stop_session EXIT
start_session
sleep 600 &
APP_PID=$!
echo "$SESSION_DIR $XVFB_PID $APP_PID" >"$2.tmp" && mv "$2.tmp" "$2"
case $3 in
    fail) fail "a deliberately failing check" ;;
    stop) wait "$APP_PID" ;;
esac'

check() {
    local name=$1 expected=$2 actual=$3 dir xvfb app
    read -r dir xvfb app <"$record" || true
    if [ "$actual" != "$expected" ]; then
        echo "FAIL: $name: the session exited with $actual, expected $expected" >&2
        exit 1
    fi
    if [ -z "$dir" ] || [ -e "$dir" ]; then
        echo "FAIL: $name: the session folder '$dir' is still there" >&2
        exit 1
    fi
    for pid in "$xvfb" "$app"; do
        if [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null; then
            echo "FAIL: $name: process '$pid' (X server or program) is still running" >&2
            exit 1
        fi
    done
    echo "PASS: $name"
}

status=0
bash -c "$session" session "$here" "$record" fail 2>/dev/null || status=$?
check "a failing check" 1 "$status"

: >"$record"
bash -c "$session" session "$here" "$record" stop &
session_pid=$!
# A bound on a hung start only.
for _ in $(seq 1 400); do
    [ -s "$record" ] && break
    sleep 0.05
done
kill -TERM "$session_pid"
status=0
wait "$session_pid" || status=$?
check "a stopped run" 143 "$status"
