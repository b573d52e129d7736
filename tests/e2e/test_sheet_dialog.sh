#!/usr/bin/env bash
# The sheet print dialog in the real program under a real X server and a private print server,
# by keyboard alone: Shift+F10 on an option button opens the label's menu, its first item the
# dialog; Avery L7160 (written as the user's own template, so that no catalogue package is
# needed) found by typing its part; places 1-4 counted used through 「開始位置」; 3 copies
# printed land in cells 5-7 of one A4 page, and the next print goes on at place 8; a sheet
# composed of three labels is there after the editor ended and printed at places 11-13. A
# screen reader reads the dialog's controls by their names.
# usage: test_sheet_dialog.sh EDITOR   (run inside with_private_cups.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_session.sh"

if [ "${1:-}" != --on-private-bus ]; then
    need dbus-run-session pdftotext
    /usr/bin/python3 -c 'import dbus' 2>/dev/null ||
        fail "python3-dbus is missing; install the Debian packages python3-dbus at-spi2-core"
    [ -x /usr/libexec/at-spi-bus-launcher ] ||
        fail "at-spi2-core is missing; install the Debian packages python3-dbus at-spi2-core"
    [ -n "${VELMORA_CUPS_OUT:-}" ] || fail "run it inside tests/print/with_private_cups.sh"
    trap stop_session EXIT
    start_session
    export SESSION_DIR
    status=0
    dbus-run-session -- "$0" --on-private-bus "$@" || status=$?
    trap - EXIT
    stop_session || true
    exit "$status"
fi
editor=$2
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset XDG_CONFIG_HOME
templates="$HOME/.config/libglabels/templates"
mkdir -p "$templates"
cat >"$templates/avery.template" <<'XML'
<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Avery" part="L7160" size="A4" description="Address Labels">
    <Label-rectangle id="0" width="181.4" height="108.0" round="5">
      <Markup-margin size="5"/>
      <Layout nx="3" ny="7" x0="21.2" y0="43.9" dx="187.2" dy="108.0"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
XML

"$editor" >"$SESSION_DIR/editor.log" 2>&1 &
APP_PID=$!
stop_editor() { if [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null; then wait "$APP_PID" || true; fi; }
trap stop_editor EXIT
wait_window "Velmora Label Editor" >/dev/null
sleep 0.5

# The jobs the private queue has written whole.
jobs() { find "$VELMORA_CUPS_OUT" -name 'job-*.bin' | sort; }
wait_jobs() {
    local _
    for _ in $(seq 300); do
        [ "$(jobs | wc -l)" -ge "$1" ] && return 0
        sleep 0.1
    done
    fail "the queue received $(jobs | wc -l) jobs, not $1; $(cat "$SESSION_DIR/editor.log")"
}
# Fails unless the default number 954 of the page's labels sits in exactly the places given,
# each at the same place within its cell (0.1 mm), on one A4 page.
expect_places() {
    pdfinfo "$1" | grep -Eq '^Pages: +1$' || fail "$1 is not one page"
    pdfinfo "$1" | grep -Eq '^Page size: +595\.[0-9]+ x 841\.[0-9]+ pts' ||
        fail "$1 is not A4: $(pdfinfo "$1" | grep 'Page size')"
    pdftotext -bbox "$1" - | /usr/bin/python3 -c '
import re, sys
places = [int(p) for p in sys.argv[1:]]
pt = 25.4 / 72
def cell(n):
    c, r = (n - 1) % 3, (n - 1) // 3
    return ((21.2 + c * 187.2) * pt, (43.9 + r * 108.0) * pt, 181.4 * pt, 108.0 * pt)
boxes = [tuple(float(v) * pt for v in m.groups()) for m in re.finditer(
    r"<word xMin=\"([\d.]+)\" yMin=\"([\d.]+)\" xMax=\"[\d.]+\" yMax=\"[\d.]+\">954</word>",
    sys.stdin.read())]
offsets = []
for n in places:
    x, y, w, h = cell(n)
    inside = [b for b in boxes if x <= b[0] <= x + w and y <= b[1] <= y + h]
    if len(inside) != 1:
        sys.exit("place %d holds %d labels" % (n, len(inside)))
    offsets.append((inside[0][0] - x, inside[0][1] - y))
if len(boxes) != len(places):
    sys.exit("%d labels on the page, not %d" % (len(boxes), len(places)))
if any(abs(a - offsets[0][0]) > 0.1 or abs(b - offsets[0][1]) > 0.1 for a, b in offsets):
    sys.exit("the labels lie at different places within their cells: %s" % offsets)
' "${@:2}" || fail "$1: the labels are not in places ${*:2}"
}

echo "-- Shift+F10 on the option button opens the label's menu, its first item the dialog"
xdotool key shift+F10
sleep 0.5
xdotool key Down Return
wait_window "シートに印刷" >/dev/null
sleep 0.5

echo "-- a screen reader reads the dialog's controls by their names"
# Prints what is missing, or nothing. Qt names a combo box by its current item over AT-SPI,
# the label it is the buddy of telling what it is: the printer is read as 「プリンター(P):」
# and its queue.
missing_names() {
    local tree name
    tree=$(/usr/bin/python3 "$here/accessibility_tree.py" "Velmora Label Editor")
    printf '%s\n' "$tree" | grep -q "	combo box	$VELMORA_CUPS_QUEUE	" ||
        echo "a combo box showing the default queue $VELMORA_CUPS_QUEUE"
    printf '%s\n' "$tree" | grep -q "	label	プリンター(P):	" || echo "the printer's label"
    for name in 用紙 用紙の一覧 プレビュー 開始位置 部数 印刷 "PDF に保存..." 閉じる \
        シートに追加 新しいシート 角を黒く印刷; do
        printf '%s\n' "$tree" | awk -F'\t' -v n="$name" '$3 == n { f = 1 } END { exit !f }' ||
            echo "a control named '$name'"
    done
}
missing=
for _ in $(seq 50); do
    missing=$(missing_names)
    [ -z "$missing" ] && break
    sleep 0.2
done
[ -z "$missing" ] || fail "the screen reader finds no $(echo "$missing" | paste -sd ';')"

echo "-- L7160 found by its part; places 1-4 used through 開始位置; 3 copies printed"
xdotool type --delay 50 L7160
xdotool key Return
# Tab: the list, the preview, 開始位置.
xdotool key Tab Tab Tab ctrl+a
xdotool type 5
# Tab: 新しいシート, シートに追加 (外す is off without a composed label), 部数.
xdotool key Tab Tab Tab ctrl+a
xdotool type 3
# Tab: 印刷し直すページ, 角を黒く印刷, プリンター, 印刷.
xdotool key Tab Tab Tab Tab space
wait_jobs 1
expect_places "$(jobs | sed -n 1p)" 5 6 7

echo "-- the next print goes on at place 8"
xdotool key space
wait_jobs 2
expect_places "$(jobs | sed -n 2p)" 8 9 10

echo "-- a composed sheet survives the editor's end and prints at its places"
# Shift+Tab: プリンター, 角を黒く印刷, 印刷し直すページ, 部数, シートに追加.
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space space space
sleep 0.5
# Ended at once, as 終了 ends it: what the dialog keeps was written at each change.
kill "$APP_PID"
wait "$APP_PID" || true
"$editor" >"$SESSION_DIR/editor.log" 2>&1 &
APP_PID=$!
wait_window "Velmora Label Editor" >/dev/null
sleep 0.5
xdotool key shift+F10
sleep 0.5
xdotool key Down Return
wait_window "シートに印刷" >/dev/null
sleep 0.5
# Tab: the list, the preview, 開始位置, 新しいシート, シートに追加, 印刷し直すページ,
# 角を黒く印刷, プリンター, 印刷 (外す and 部数 are off for a composed sheet).
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab Tab space
wait_jobs 3
expect_places "$(jobs | sed -n 3p)" 11 12 13
echo "PASS"
