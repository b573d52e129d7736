#!/usr/bin/env python3
"""The progress line of a batch, read from a pseudo-terminal as a user sees it.

Until the input has been read to its end the line gives the rows done and the rate, and for a
file the share of its bytes read; a pipe gets no time left, since nothing says how much is to
come. Once the end is reached the line gives the row total, which never changes after it is
first shown and is the number of rows read.

usage: progress_line_test.py VELMORA_LABEL
"""
import os
import pty
import re
import subprocess
import sys
import tempfile
import time

program = os.path.abspath(sys.argv[1])
failures = []

COUNTED = re.compile(r"^\[[#-]{30}\] (\d+)/(\d+) rows  \d+ labels/s(  \d+:\d\d left)?$")
SIZED = re.compile(r"^\[[#-]{30}\] (\d+) rows  \d+ labels/s  (\d+)% read(  \d+:\d\d left)?$")
PIPED = re.compile(r"^(\d+) rows  \d+ labels/s$")


def rows(count, first=0):
    return "".join(f"{i % 5},{i % 1000},ROW {i},,,{i}.png\n" for i in range(first, first + count))


def run(arguments, folder, feed=None):
    """The batch's progress lines as drawn on the terminal, and its exit status."""
    master, slave = pty.openpty()
    environment = dict(os.environ, LANG="C")
    for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
        environment.pop(name, None)
    process = subprocess.Popen([program, *arguments], cwd=folder, stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=slave, env=environment)
    os.close(slave)
    if feed:
        for chunk, pause in feed:
            process.stdin.write(chunk.encode())
            process.stdin.flush()
            time.sleep(pause)
    process.stdin.close()
    drawn = b""
    while True:
        try:
            got = os.read(master, 65536)
        except OSError:
            break
        if not got:
            break
        drawn += got
    os.close(master)
    status = process.wait()
    text = drawn.decode("utf-8", "replace").replace("\x1b[K", "")
    lines = [line.strip() for line in re.split(r"[\r\n]", text) if line.strip()]
    return [line for line in lines if not line.startswith("velmora-label:")], status


def check(case, lines, status, total, before):
    """Every line a progress line of its kind; the total, once shown, constant and right."""
    if status != 0:
        failures.append(f"{case}: exit status {status}")
    shown_total = None
    done_before = -1
    counted = 0
    for line in lines:
        match = COUNTED.match(line)
        if match:
            done, whole = int(match.group(1)), int(match.group(2))
            counted += 1
            if shown_total is not None and whole != shown_total:
                failures.append(f"{case}: the total moved from {shown_total} to {whole}")
            shown_total = whole
            if done > whole:
                failures.append(f"{case}: {done} rows done of {whole}")
            continue
        if shown_total is not None:
            failures.append(f"{case}: after the total was shown: {line!r}")
            continue
        match = before.match(line)
        if not match:
            failures.append(f"{case}: not a progress line of its kind: {line!r}")
            continue
        done = int(match.group(1))
        if done < done_before:
            failures.append(f"{case}: rows done went back from {done_before} to {done}")
        done_before = done
    if shown_total != total:
        failures.append(f"{case}: the total shown is {shown_total}, not the {total} rows read")
    if counted == 0 or not lines or not COUNTED.match(lines[-1]) or \
            int(COUNTED.match(lines[-1]).group(1)) != total:
        failures.append(f"{case}: the last line does not say all {total} rows are done")
    if done_before < 0:
        failures.append(f"{case}: no progress line before the end was reached")
    return lines


header = "background,number,line1,line2,line3,output\n"
with tempfile.TemporaryDirectory() as folder:
    # From a pipe, fed in parts with pauses, so that the line is drawn while the end is unknown.
    feed = [(header + rows(40), 0.6), (rows(40, 40), 0.6), (rows(40, 80), 0.6)]
    lines, status = run(["--batch", "-", "--out-dir", "piped"], folder, feed)
    check("a pipe", lines, status, 120, PIPED)

    # From a file, whose size is known: the share of it read, until the end is reached.
    count = 1500
    with open(os.path.join(folder, "labels.csv"), "w", encoding="utf-8") as csv:
        csv.write(header + rows(count))
    lines, status = run(["--batch", "labels.csv", "--out-dir", "filed", "-j", "1"], folder)
    check("a file", lines, status, count, SIZED)
    shares = [int(SIZED.match(line).group(2)) for line in lines if SIZED.match(line)]
    if shares != sorted(shares):
        failures.append(f"a file: the share read went back: {shares}")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
