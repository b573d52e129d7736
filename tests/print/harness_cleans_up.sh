#!/usr/bin/env bash
# with_private_cups.sh must leave no server and no folder behind and pass on the command's
# status, whether the command fails or the harness itself is stopped; and its three queues
# must be what the suites expect.
set -euo pipefail

harness="$(dirname "$0")/with_private_cups.sh"
record=$(mktemp)
trap 'rm -f "$record"' EXIT
# Run inside the harness: notes the server's folder and its cupsd's process id.
probe='base=$(dirname "$CUPS_SERVER"); pgrep -f -- "-c $base/conf/cupsd.conf" >"$0.pid";
       echo "$base" >"$0.tmp"; mv "$0.tmp" "$0"; '

check() {
    local name=$1 expected=$2 actual=$3 base pid
    base=$(cat "$record")
    pid=$(cat "$record.pid")
    rm -f "$record.pid"
    if [ "$actual" != "$expected" ]; then
        echo "FAIL: $name: harness exited with $actual, expected $expected" >&2
        exit 1
    fi
    if [ -z "$base" ] || [ -e "$base" ]; then
        echo "FAIL: $name: server folder '$base' is still there" >&2
        exit 1
    fi
    if [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: $name: cupsd '$pid' is still running" >&2
        exit 1
    fi
    echo "PASS: $name"
}

status=0
"$harness" sh -c "$probe exit 3" "$record" || status=$?
check "a failing command" 3 "$status"

: >"$record"
"$harness" sh -c "$probe exec sleep 600" "$record" &
harness_pid=$!
# A bound on a hung start only.
for _ in $(seq 1 600); do
    [ -s "$record" ] && break
    sleep 0.05
done
kill -TERM "$harness_pid"
status=0
wait "$harness_pid" || status=$?
check "a stopped harness" 143 "$status"

# The queues the suites rely on: a job sent to each lands in that queue's folder alone, the
# default is the first, and the Letter queue's backend gets its filters' PDF on Letter paper.
queues='set -eu
for q in "$VELMORA_CUPS_QUEUE" "$VELMORA_CUPS_SECOND_QUEUE" "$VELMORA_CUPS_LETTER_QUEUE"; do
    echo "to $q" | lp -d "$q" >/dev/null
done
folders="$VELMORA_CUPS_OUT $VELMORA_CUPS_SECOND_OUT $VELMORA_CUPS_LETTER_OUT"
for _ in $(seq 1 600); do
    done=0
    for f in $folders; do ls "$f" | grep -q "\.bin$" && done=$((done + 1)); done
    [ "$done" = 3 ] && break
    sleep 0.05
done
for f in $folders; do
    [ "$(ls "$f" | grep -c "\.bin$")" = 1 ] || { echo "$f holds $(ls "$f")"; exit 1; }
done
grep -q "to $VELMORA_CUPS_QUEUE" "$VELMORA_CUPS_OUT"/*.bin
grep -q "to $VELMORA_CUPS_SECOND_QUEUE" "$VELMORA_CUPS_SECOND_OUT"/*.bin
LC_ALL=C lpstat -d | grep -q ": $VELMORA_CUPS_QUEUE\$"
LC_ALL=C pdfinfo "$VELMORA_CUPS_LETTER_OUT"/*.bin | grep -q "^Page size: *612 x 792 pts"'
status=0
"$harness" sh -c "$queues" || status=$?
if [ "$status" != 0 ]; then
    echo "FAIL: the three queues are not as the suites expect" >&2
    exit 1
fi
echo "PASS: the three queues"
