#!/usr/bin/env bash
# The real program in a real X window, driven as a user would: start, the label on screen,
# typing and 更新, 出力 through the real file dialog, the About dialog and its system-information
# button, then 終了 ending the process with status 0.
# usage: test_editor.sh EDITOR RENDER_LABEL RECORD_START
set -euo pipefail
editor=$1 render=$2 recorder=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_session.sh"
trap stop_session EXIT
start_session

# A registry whose first entry names a recording stand-in for the system-information program.
cp "$recorder" "$SESSION_DIR/sysinfo" && chmod +x "$SESSION_DIR/sysinfo"
export VELMORA_START_LOG="$SESSION_DIR/starts.log"
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n"PATH"="%s"\r\n' \
    "$SESSION_DIR/sysinfo" >"$SESSION_DIR/registry.reg"
export VELMORA_REGISTRY="$SESSION_DIR/registry.reg"

"$editor" >"$SESSION_DIR/editor.log" 2>&1 &
APP_PID=$!
main=$(wait_window "Velmora Label Editor")
window_geometry "$main"
# The client area, below the menu bar, is 659 x 481 at (187, 140); the menu bar lies above it.
menu=$((140 - WIN_Y))
[ "$WIN_X" = 187 ] && [ "$menu" -gt 0 ] ||
    fail "main window at $WIN_X,$WIN_Y: no room for the menu bar above the client area at 187,140"
[ "$WIN_W,$((WIN_H - menu))" = "659,481" ] ||
    fail "client area ${WIN_W}x$((WIN_H - menu)), designed 659x481"
# Client coordinates of the design (pixels) to screen coordinates.
sx() { echo $((187 + $1)); }
sy() { echo $((140 + $1)); }
canvas_x=545 canvas_y=191

echo "-- the label is drawn at start-up, in the canvas, at its design position"
QT_QPA_PLATFORM=offscreen "$render" "$SESSION_DIR/startup.png" 0
wait_screen_equals "$SESSION_DIR/startup.png" "$canvas_x" "$canvas_y" 284 58 ||
    fail "the canvas on screen is not the start-up label"
# The window as a user first sees it: the picture dist/screenshots/ keeps for the desktop's
# software centre.
[ -z "${VELMORA_SCREENSHOT:-}" ] || import -display "$DISPLAY" -window "$main" "$VELMORA_SCREENSHOT"

echo "-- typing into 数字 and clicking 更新 redraws the label"
click_at "$(sx 36)" "$(sy 352)"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "123"
QT_QPA_PLATFORM=offscreen "$render" "$SESSION_DIR/typed.png" 0 123 \
    "AUXILIARY SYSTEMS 32-2398" \
    "CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR TO BE. A STITCH IN" \
    "TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM."
cp "$SESSION_DIR/startup.png" "$SESSION_DIR/before.png"
wait_screen_equals "$SESSION_DIR/before.png" "$canvas_x" "$canvas_y" 284 58 ||
    fail "typing alone changed the canvas"
click_at "$(sx 395)" "$(sy 200)"
wait_screen_equals "$SESSION_DIR/typed.png" "$canvas_x" "$canvas_y" 284 58 ||
    fail "after 更新 the canvas does not show the typed number"

echo "-- 出力 saves the label through the real file dialog"
click_at "$(sx 563)" "$(sy 200)"
wait_window "名前を付けて保存" >/dev/null
sleep 0.3
saved="$SESSION_DIR/saved-label"
xdotool type --delay 10 "$saved"
xdotool key Return
for _ in $(seq 200); do [ -s "$saved" ] && break; sleep 0.1; done
[ -s "$saved" ] || fail "no file was saved at $saved"
convert "bmp:$saved" "$SESSION_DIR/saved.png"
[ "$(pixel_difference "$SESSION_DIR/saved.png" "$SESSION_DIR/typed.png")" = 0 ] ||
    fail "the saved file is not the canvas's label"

echo "-- 出力 over a FIFO, the replace confirmed, leaves the FIFO and says what it is"
fifo="$SESSION_DIR/fifo-label"
mkfifo "$fifo"
shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
click_at "$(sx 563)" "$(sy 200)"
wait_window "名前を付けて保存" >/dev/null
sleep 0.3
xdotool type --delay 10 "$fifo"
xdotool key Return
# The dialog asks whether to replace what is there, under its own title.
for _ in $(seq 100); do [ "$(shown 名前を付けて保存)" -ge 2 ] && break; sleep 0.1; done
[ "$(shown 名前を付けて保存)" -ge 2 ] || fail "the dialog did not ask whether to replace the FIFO"
xdotool key alt+y
# The editor's warning, titled as the main window.
for _ in $(seq 100); do [ "$(shown "Velmora Label Editor")" -ge 2 ] && break; sleep 0.1; done
[ "$(shown "Velmora Label Editor")" -ge 2 ] || fail "no message said why the FIFO was not replaced"
[ -p "$fifo" ] || fail "the FIFO was replaced"
xdotool key Return
for _ in $(seq 100); do [ "$(shown "Velmora Label Editor")" = 1 ] && break; sleep 0.1; done
[ -p "$fifo" ] || fail "the FIFO was replaced"

echo "-- バージョン opens the About dialog; Alt+S and its button each start the registered program"
main=$(wait_window "Velmora Label Editor")
click_at $((WIN_X + 30)) $((WIN_Y + menu / 2))
about=$(wait_window "Velmora Label Editorのﾊﾞｰｼﾞｮﾝ情報")
window_geometry "$about"
[ "$WIN_X,$WIN_Y" = "156,129" ] || fail "About dialog at $WIN_X,$WIN_Y, designed at 156,129"
starts() { wc -l <"$VELMORA_START_LOG" 2>/dev/null || echo 0; }
xdotool key --window "$about" alt+s
for _ in $(seq 200); do [ "$(starts)" -ge 1 ] && break; sleep 0.1; done
[ "$(head -n 1 "$VELMORA_START_LOG" 2>/dev/null)" = "$SESSION_DIR/sysinfo" ] ||
    fail "Alt+S did not start the system-information program"
click_at $((WIN_X + 34)) $((WIN_Y + 111))
for _ in $(seq 200); do [ "$(starts)" -ge 2 ] && break; sleep 0.1; done
[ "$(starts)" = 2 ] || fail "the button did not start the system-information program again"

echo "-- 終了 with the About dialog open ends the program with status 0"
window_geometry "$main"
click_at "$(sx 395)" "$(sy 256)"
expect_clean_exit
echo "PASS"
