#!/usr/bin/env bash
# The finished label's context menu in the real program under a real X server, as a user and a
# screen reader meet it: the right button on the canvas and Shift+F10 or the menu key from an
# option button open it, a screen reader reads its items by their captions, a text box keeps
# its own edit menu; 「画像をコピー」 puts the canvas's very pixels on the clipboard, and
# 「PDF に保存...」 saves, through the real file dialog, the pages `velmora-label --sheet label`
# writes for the label drawn, loading no print library.
# usage: test_label_menu.sh EDITOR RENDER_LABEL VELMORA_LABEL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_session.sh"

# The X server and the folders first, then a session bus of our own that lives inside them, so
# that the accessibility bus it starts leaves nothing in the user's own folders.
if [ "${1:-}" != --on-private-bus ]; then
    need dbus-run-session dbus-monitor pdftotext pdftoppm pdfinfo
    command -v xclip >/dev/null 2>&1 || fail "xclip is missing; install the Debian package xclip"
    /usr/bin/python3 -c 'import dbus' 2>/dev/null ||
        fail "python3-dbus is missing; install the Debian packages python3-dbus at-spi2-core"
    [ -x /usr/libexec/at-spi-bus-launcher ] ||
        fail "at-spi2-core is missing; install the Debian packages python3-dbus at-spi2-core"
    trap stop_session EXIT
    start_session
    export SESSION_DIR
    status=0
    dbus-run-session -- "$0" --on-private-bus "$@" || status=$?
    trap - EXIT
    stop_session || true
    exit "$status"
fi
editor=$2 render=$3 renderer=$4
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# No print server: a print started by mistake ends in a message, not on a real printer.
export CUPS_SERVER="$SESSION_DIR/no-print-server"
"$editor" >"$SESSION_DIR/editor.log" 2>&1 &
APP_PID=$!
LISTENER_PID=
stop_all() {
    local pid
    for pid in "$LISTENER_PID" "$APP_PID"; do
        if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then wait "$pid" || true; fi
    done
}
trap stop_all EXIT
main=$(wait_window "Velmora Label Editor")

# What a screen reader hears: each object that takes the keyboard focus, in order.
heard_log="$SESSION_DIR/heard.log"
/usr/bin/python3 "$here/focused_names.py" "Velmora Label Editor" >"$heard_log" \
    2>"$SESSION_DIR/heard.err" &
LISTENER_PID=$!
for _ in $(seq 200); do grep -qx listening "$heard_log" && break; sleep 0.1; done
grep -qx listening "$heard_log" || fail "no screen-reader listener: $(cat "$SESSION_DIR/heard.err")"
heard=1
# Waits up to 10 s to hear the next object of role $1, whose name must match the pattern $2;
# what is heard of other roles meanwhile (the window, a text box) is passed over.
expect_heard() {
    local _ line
    for _ in $(seq 100); do
        line=$(sed -n "$((heard + 1))p" "$heard_log")
        if [ -z "$line" ]; then
            sleep 0.1
            continue
        fi
        heard=$((heard + 1))
        [ "${line%%	*}" = "$1" ] || continue
        # shellcheck disable=SC2053 # a pattern
        [[ "${line#*	}" == $2 ]] && return 0
        fail "the screen reader heard $1 '${line#*	}', not '$2'"
    done
    fail "the screen reader heard no $1 '$2'"
}
# How many visible windows a search finds; the main window is always one of them, so none
# found means the search failed on an X error (a window went while it looked) and is made again.
count() {
    local _ found=0
    for _ in $(seq 20); do
        found=$(xdotool search --onlyvisible "$@" 2>/dev/null | wc -l)
        [ "$found" -gt 0 ] && break
        sleep 0.1
    done
    echo "$found"
}
# The editor's visible windows: the main window, and a menu while one is open.
windows() { count --pid "$APP_PID"; }
# Waits up to 10 s for $1 of them, else fails saying $2. A menu takes the keyboard just after
# it is shown, so keys pressed at once could reach the window below it instead.
wait_windows() {
    local _
    for _ in $(seq 100); do
        if [ "$(windows)" = "$1" ]; then
            sleep 0.2
            return 0
        fi
        sleep 0.1
    done
    fail "$2"
}
# The menu's items, each read by its caption as the keyboard reaches it; the menu then closed.
captions=("シートに印刷..." "画像をコピー" "PDF に保存...")
expect_label_menu() {
    wait_windows 2 "no menu opened on $1"
    local caption
    for caption in "${captions[@]}"; do
        xdotool key Down
        expect_heard "menu item" "$caption"
    done
    xdotool key Escape
    wait_windows 1 "the menu opened on $1 did not close"
}
canvas_x=545 canvas_y=191

echo "-- the right button opens the menu on the canvas, and only there"
xdotool mousemove --sync 300 160 click 3
sleep 0.5
[ "$(windows)" = 1 ] || fail "the right button on a background's picture opened a menu"
xdotool mousemove --sync 600 210 click 3
expect_label_menu "the right button on the canvas"

echo "-- Shift+F10 and the menu key open it from an option button"
click_at 214 184
expect_heard "radio button" "背景 1（赤）"
for key in shift+F10 Menu; do
    xdotool key "$key"
    expect_label_menu "$key on an option button"
    expect_heard "radio button" "背景 1（赤）"
done

echo "-- Shift+F10 in a text box opens the box's own edit menu"
click_at 223 492
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "123"
xdotool key shift+F10
wait_windows 2 "Shift+F10 in 数字 opened no menu"
# Its first item: undo, of what was just typed.
xdotool key Down
expect_heard "menu item" "元に戻す* Ctrl+Z"
xdotool key Escape
wait_windows 1 "the edit menu did not close"
expect_heard "text" "数字"

echo "-- 画像をコピー puts the canvas's very pixels on the clipboard"
click_at 582 340 # 更新
QT_QPA_PLATFORM=offscreen "$render" "$SESSION_DIR/drawn.png" 0 123 \
    "AUXILIARY SYSTEMS 32-2398" \
    "CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR TO BE. A STITCH IN" \
    "TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM."
wait_screen_equals "$SESSION_DIR/drawn.png" "$canvas_x" "$canvas_y" 284 58 ||
    fail "after 更新 the canvas does not show the typed number"
# Typed, not drawn: neither the copy nor the PDF may hold it.
click_at 377 494
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "NOT DRAWN"
xdotool mousemove --sync 600 210 click 3
wait_windows 2 "no menu opened on the canvas"
xdotool key Down Down
expect_heard "menu item" "シートに印刷..."
expect_heard "menu item" "画像をコピー"
xdotool key Return
wait_windows 1 "the menu did not close after 画像をコピー"
clip="$SESSION_DIR/clipboard.png"
for _ in $(seq 100); do
    timeout 10 xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png && break
    sleep 0.1
done
timeout 10 xclip -selection clipboard -t image/png -o >"$clip" ||
    fail "the clipboard holds no PNG image: $(timeout 10 xclip -selection clipboard -t TARGETS -o 2>&1 | tr '\n' ' ')"
[ "$(identify -format %wx%h "$clip")" = 284x58 ] ||
    fail "the clipboard's image is $(identify -format %wx%h "$clip"), not 284x58"
screen_crop "$SESSION_DIR/canvas.png" "$canvas_x" "$canvas_y" 284 58
[ "$(pixel_difference "$clip" "$SESSION_DIR/canvas.png")" = 0 ] ||
    fail "the clipboard's image is not the canvas's pixels"
[ "$(pixel_difference "$clip" "$SESSION_DIR/drawn.png")" = 0 ] ||
    fail "the clipboard's image is not the label drawn"

echo "-- PDF に保存... writes the pages velmora-label --sheet label writes for the label drawn"
xdotool mousemove --sync 600 210 click 3
wait_windows 2 "no menu opened on the canvas"
xdotool key Down Down Down
for caption in "${captions[@]}"; do expect_heard "menu item" "$caption"; done
xdotool key Return
# The file dialog's first opening takes some 15 s under the sanitizers, more on a busy machine:
# longer than wait_window waits. Asked again and again rather than with --sync, which gives up
# on an X error when a window it looks at goes meanwhile, as the closing menu does.
for _ in $(seq 300); do
    xdotool search --onlyvisible --name "^名前を付けて保存\$" >/dev/null 2>&1 && break
    sleep 0.2
done
xdotool search --onlyvisible --name "^名前を付けて保存\$" >/dev/null 2>&1 ||
    fail "no save dialog appeared after PDF に保存..."
sleep 0.3
saved="$SESSION_DIR/saved-label.pdf"
xdotool type --delay 10 "$saved"
xdotool key Return
for _ in $(seq 200); do [ -s "$saved" ] && break; sleep 0.1; done
[ -s "$saved" ] || fail "no PDF was saved at $saved"
[ "$(count --name '^Velmora Label Editor$')" = 1 ] ||
    fail "a message appeared after the PDF was saved: $(cat "$SESSION_DIR/editor.log")"
reference="$SESSION_DIR/reference/saved-label.pdf"
mkdir -p "$(dirname "$reference")"
QT_QPA_PLATFORM=offscreen "$renderer" -b 0 --number 123 --line1 "AUXILIARY SYSTEMS 32-2398" \
    --line2 "CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR TO BE. A STITCH IN" \
    --line3 $'TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM.\r\n' \
    --sheet label -o "$reference" || fail "velmora-label could not write the reference PDF"
page() { pdfinfo "$1" | sed -n 's/^\(Pages\|Page size\): *//p' | tr '\n' ' '; }
[ "$(page "$saved")" = "$(page "$reference")" ] ||
    fail "the saved PDF has $(page "$saved"), velmora-label's $(page "$reference")"
pdftotext -layout "$saved" "$SESSION_DIR/saved.txt"
pdftotext -layout "$reference" "$SESSION_DIR/reference.txt"
grep -q "CAUTION: OBJECTS IN MIRROR" "$SESSION_DIR/saved.txt" ||
    fail "the saved PDF's text is '$(cat "$SESSION_DIR/saved.txt")'"
cmp -s "$SESSION_DIR/saved.txt" "$SESSION_DIR/reference.txt" ||
    fail "the saved PDF's text differs from velmora-label's: $(diff "$SESSION_DIR/reference.txt" "$SESSION_DIR/saved.txt" | head -5)"
pdftoppm -r 300 -png -singlefile "$saved" "$SESSION_DIR/saved-page"
pdftoppm -r 300 -png -singlefile "$reference" "$SESSION_DIR/reference-page"
[ "$(pixel_difference "$SESSION_DIR/saved-page.png" "$SESSION_DIR/reference-page.png")" = 0 ] ||
    fail "the saved PDF's page does not look like velmora-label's"

echo "-- saving the PDF loaded no print library"
if awk '$6 ~ /\.so/ {print $6}' "/proc/$APP_PID/maps" |
    grep -E '/(libQt6PrintSupport\.so[^/]*|libcups\.so[^/]*|velmora-print\.so)$'; then
    fail "mapped by 「PDF に保存...」"
fi

echo "-- 終了 ends the program with status 0"
click_at 582 396
expect_clean_exit
echo "PASS"
