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
    local name=$1 expected=$2 actual=$3 dir xvfb app failure=
    read -r dir xvfb app <"$record" || true
    if [ "$actual" != "$expected" ]; then
        failure="the session exited with $actual, expected $expected"
    elif [ -z "$dir" ] || [ -e "$dir" ]; then
        failure="the session folder '$dir' is still there"
    elif [ -z "$xvfb" ] || kill -0 "$xvfb" 2>/dev/null || [ -z "$app" ] ||
        kill -0 "$app" 2>/dev/null; then
        failure="the X server '$xvfb' or the program '$app' is still running"
    fi
    if [ -n "$failure" ]; then
        # What the session left behind goes now, so a failure here leaves nothing either.
        kill $xvfb $app 2>/dev/null || true
        if [ -n "$dir" ]; then rm -rf "$dir"; fi
        echo "FAIL: $name: $failure" >&2
        exit 1
    fi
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
