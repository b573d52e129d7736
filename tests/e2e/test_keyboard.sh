#!/usr/bin/env bash
# The real program in a real X window with no window manager, used from the keyboard: the
# client area at its designed place, the keyboard on the first background at start-up, Space
# there changing nothing, and the keyboard back on the control that had it once the About
# dialog or the save dialog has closed.
# usage: test_keyboard.sh EDITOR RENDER_LABEL
set -euo pipefail
editor=$1 render=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_session.sh"
trap stop_session EXIT
start_session
# No print server: a print started by mistake ends in a message, not on a real printer.
export CUPS_SERVER="$SESSION_DIR/no-print-server"

# Waits up to 10 s until no visible window is titled exactly $1.
wait_gone() {
    local _
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the window '$1' is still open"
}
# Waits up to 10 s until the X server's keyboard focus is on window $1.
wait_focus() {
    local _
    for _ in $(seq 100); do
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the keyboard is not on the window $2"
}
windows_titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }

"$editor" >"$SESSION_DIR/editor.log" 2>&1 &
APP_PID=$!
main=$(wait_window "Velmora Label Editor")

echo "-- the client area is 659 x 481 at (187, 140), below the menu bar; the canvas at (545, 191)"
window_geometry "$main"
[ "$WIN_X" = 187 ] && [ "$WIN_Y" -lt 140 ] && [ "$WIN_W" = 659 ] && [ $((WIN_Y + WIN_H)) = 621 ] ||
    fail "main window ${WIN_W}x$WIN_H at $WIN_X,$WIN_Y; the client area must be 659x481 at 187,140"
QT_QPA_PLATFORM=offscreen "$render" "$SESSION_DIR/startup.png" 0
wait_screen_equals "$SESSION_DIR/startup.png" 545 191 284 58 ||
    fail "the start-up label is not on screen at 545,191"

echo "-- Space right after start-up changes nothing"
wait_focus "$main" "of the editor at start-up"
xdotool key space
wait_screen_equals "$SESSION_DIR/startup.png" 545 191 284 58 || fail "Space changed the canvas"
# A message opened by a pressed button would take the keyboard.
wait_focus "$main" "of the editor after Space"

echo "-- the keyboard is on the first background: Tab goes on to 数字"
xdotool key Tab
xdotool type --delay 20 "12"

echo "-- after the About dialog closes, typing goes on in 数字"
click_at $((WIN_X + 30)) $((WIN_Y + (140 - WIN_Y) / 2))
about=$(wait_window "Velmora Label Editorのﾊﾞｰｼﾞｮﾝ情報")
wait_focus "$about" "of the About dialog"
xdotool key Escape
wait_gone "Velmora Label Editorのﾊﾞｰｼﾞｮﾝ情報"
wait_focus "$main" "of the editor after the About dialog closed"
xdotool type --delay 20 "3"
[ "$(windows_titled "Velmora Label Editor")" = 1 ] || fail "a message appeared"
QT_QPA_PLATFORM=offscreen "$render" "$SESSION_DIR/typed.png" 0 123 \
    "AUXILIARY SYSTEMS 32-2398" \
    "CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR TO BE. A STITCH IN" \
    "TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM."
click_at 582 340
wait_screen_equals "$SESSION_DIR/typed.png" 545 191 284 58 ||
    fail "the keys typed did not reach 数字: Space was taken or the About dialog kept the keyboard"

echo "-- after the save dialog closes, Space presses 出力 again"
click_at 750 340
for pass in click Space; do
    dialog=$(wait_window "名前を付けて保存")
    wait_focus "$dialog" "of the save dialog opened by $pass"
    xdotool key Escape
    wait_gone "名前を付けて保存"
    wait_focus "$main" "of the editor after the save dialog closed"
    if [ "$pass" = click ]; then xdotool key space; fi
done

echo "-- 終了 ends the program with status 0"
click_at 582 396
expect_clean_exit
echo "PASS"
