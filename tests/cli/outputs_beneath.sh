#!/usr/bin/env bash
# The outputs of a CSV file stay below --out-dir whatever links are in the way: a link that
# stays inside is followed, one that leads outside is refused and named, also when a folder is
# swapped for such a link while the batch runs; without openat2 (the shim makes it fail with
# ENOSYS) every link below --out-dir is refused. --allow-outside follows them all.
# usage: outputs_beneath.sh PROGRAM SHIM
set -euo pipefail
program=$1
shim=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
run() {
    QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8 \
        ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 "$@"
}

# A fresh tree: out/ with a real sub-folder, a link inside it that stays inside and one that
# leads outside, and the folder outside.
fresh() {
    rm -rf "$work/out" "$work/outside"
    mkdir -p "$work/out/real" "$work/outside"
    ln -s real "$work/out/inside"
    ln -s ../outside "$work/out/away"
    printf 'number,output\n1,inside/a.bmp\n2,away/b.bmp\n3,real/c.bmp\n' >"$work/rows.csv"
}

# --- with openat2 -------------------------------------------------------------------------
fresh
result=0
run "$program" --batch "$work/rows.csv" --out-dir "$work/out" 2>"$work/stderr" || result=$?
[ "$result" = 1 ] || fail "a row through a link leading outside: exit status $result, not 1"
[ -f "$work/out/real/a.bmp" ] || fail "the link that stays inside was not followed"
[ -f "$work/out/real/c.bmp" ] || fail "the row without a link was not written"
[ -z "$(ls -A "$work/outside")" ] || fail "a label went outside --out-dir: $(ls -A "$work/outside")"
grep -q "rows.csv:3: .*'$work/out/away' is a symbolic link to '../outside'" "$work/stderr" ||
    fail "the refused row does not name the link: $(cat "$work/stderr")"

# --- --allow-outside keeps following every link -------------------------------------------
fresh
run "$program" --batch "$work/rows.csv" --out-dir "$work/out" --allow-outside 2>"$work/stderr" ||
    fail "with --allow-outside: $(cat "$work/stderr")"
[ -f "$work/outside/b.bmp" ] || fail "with --allow-outside the link was not followed"

# --- a folder swapped for a link while the batch runs -------------------------------------
# The first write into out/sub is held by the shim, out/sub is then exchanged for a link to
# the outside in one step, and the batch goes on.
fresh
mkdir "$work/out/sub"
ln -s ../outside "$work/out/swap"
{
    echo number,output
    for i in $(seq 1 20); do echo "$i,sub/$i.bmp"; done
} >"$work/rows.csv"
QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 LD_PRELOAD="$shim" \
    VELMORA_SHIM_FOLDER="$work/out/sub" VELMORA_SHIM_ON_WRITE=wait \
    VELMORA_SHIM_RELEASE="$work/go" "$program" --batch "$work/rows.csv" --out-dir "$work/out" \
    --jobs 1 2>"$work/stderr" &
pid=$!
for _ in $(seq 300); do
    [ -e "$work/go.held" ] && break
    sleep 0.1
done
[ -e "$work/go.held" ] || { kill -KILL "$pid"; fail "the batch never wrote"; exit 1; }
python3 - "$work/out/sub" "$work/out/swap" <<'PYTHON'
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
RENAME_EXCHANGE = 2
if libc.renameat2(-100, sys.argv[1].encode(), -100, sys.argv[2].encode(), RENAME_EXCHANGE) != 0:
    sys.exit("renameat2: " + os.strerror(ctypes.get_errno()))
PYTHON
touch "$work/go"
result=0
wait "$pid" || result=$?
[ -z "$(ls -A "$work/outside")" ] ||
    fail "after the swap $(ls -A "$work/outside" | wc -l) labels went outside --out-dir"
[ "$result" = 1 ] || fail "after the swap: exit status $result, not 1"
grep -q "'$work/out/sub' is a symbolic link to '../outside'" "$work/stderr" ||
    fail "after the swap the rows do not name the link: $(head -3 "$work/stderr")"

# --- without openat2 ----------------------------------------------------------------------
fresh
result=0
run env LD_PRELOAD="$shim" VELMORA_SHIM_NO_OPENAT2=1 \
    "$program" --batch "$work/rows.csv" --out-dir "$work/out" 2>"$work/stderr" || result=$?
[ "$result" = 1 ] || fail "without openat2: exit status $result, not 1"
[ ! -e "$work/out/real/a.bmp" ] || fail "without openat2 a link was followed"
[ -f "$work/out/real/c.bmp" ] || fail "without openat2 the row without a link was not written"
[ -z "$(ls -A "$work/outside")" ] || fail "without openat2 a label went outside --out-dir"
for row in 2 3; do
    link=$([ $row = 2 ] && echo inside || echo away)
    grep -q "rows.csv:$row: .*'$work/out/$link' is a symbolic link.*no openat2" "$work/stderr" ||
        fail "without openat2 row $row does not name the link $link: $(cat "$work/stderr")"
done
exit $status
