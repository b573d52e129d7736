#!/usr/bin/env bash
# A batch stopped by SIGTERM, SIGINT or SIGHUP on a filesystem without unnamed files (the shim
# refuses open(O_TMPFILE) as FAT and some network filesystems do) leaves no scratch file, says
# so in one line, and is seen killed by the signal. The shim holds the first write into the
# output folder, so a label is in flight when the signal comes.
# usage: stop_signals.sh PROGRAM SHIM
set -euo pipefail
program=$1
shim=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Job control, so that the batch started in the background takes SIGINT as from a terminal.
set -m
status=0
for signal in TERM INT HUP; do
    out=$work/$signal
    mkdir -p "$out"
    printf 'number,output\n1,a.bmp\n2,b.bmp\n3,c.bmp\n' >"$work/rows.csv"
    QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8 \
        ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 LD_PRELOAD=$shim \
        VELMORA_SHIM_NO_TMPFILE=1 VELMORA_SHIM_FOLDER=$out VELMORA_SHIM_ON_WRITE=hang \
        "$program" --batch "$work/rows.csv" --out-dir "$out" --jobs 1 2>"$work/stderr" &
    pid=$!
    for _ in $(seq 300); do
        compgen -G "$out/.velmora-*.part" >/dev/null && break
        sleep 0.1
    done
    if ! compgen -G "$out/.velmora-*.part" >/dev/null; then
        echo "FAIL ($signal): no label was being written after 30 s" >&2
        kill -KILL "$pid"
        exit 1
    fi
    kill "-$signal" "$pid"
    result=0
    wait "$pid" || result=$?
    expected=$((128 + $(kill -l "$signal")))
    left=$(cd "$out" && ls -A | grep '^\.velmora-' || true)
    if [ -n "$left" ]; then
        echo "FAIL ($signal): the scratch files $(echo $left) were left" >&2
        status=1
    fi
    if [ "$result" != "$expected" ]; then
        echo "FAIL ($signal): exit status $result, not $expected (killed by SIG$signal)" >&2
        status=1
    fi
    if [ "$(grep -c 'stopped by a signal' "$work/stderr")" != 1 ]; then
        echo "FAIL ($signal): not one line saying it stopped:" >&2
        cat "$work/stderr" >&2
        status=1
    fi
done
exit $status
