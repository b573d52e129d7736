#!/usr/bin/env bash
# The real program as a screen reader meets it, through AT-SPI on a private session bus: every
# control of the main window and of the About dialog has a name of its own, the keyboard is on
# the first background at start-up and comes back after the About dialog, the client area and
# the canvas lie at their designed places, the canvas describes the label it last drew, and a
# failed save reads why in Japanese.
# usage: test_screen_reader.sh EDITOR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_session.sh"

# The X server and the folders first, then a session bus of our own that lives inside them, so
# that the accessibility bus it starts leaves nothing in the user's own folders.
if [ "${1:-}" != --on-private-bus ]; then
    need dbus-run-session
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
editor=$2
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$editor" >"$SESSION_DIR/editor.log" 2>&1 &
APP_PID=$!
stop_editor() { if [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null; then wait "$APP_PID" || true; fi; }
trap stop_editor EXIT

# depth, role, name, focused or -, x,y,w,h, description; one accessible object a line.
tree() { /usr/bin/python3 "$here/accessibility_tree.py" "Velmora Label Editor"; }
# Waits up to 10 s for the keyboard focus to be on the object of role $1 named $2.
wait_focused() {
    local _ focused=
    for _ in $(seq 100); do
        focused=$(tree | awk -F'\t' '$4 == "focused" { print $2 ": " $3 }')
        [ "$focused" = "$1: $2" ] && return 0
        sleep 0.1
    done
    fail "the focus is on '${focused:-nothing}', not on $1 '$2' ($3)"
}
# Prints the field $2 of the object of role $1 named... : field ROLE NAME COLUMN
field() { tree | awk -F'\t' -v r="$1" -v n="$2" -v c="$3" '$2 == r && $3 == n { print $c }'; }

wait_window "Velmora Label Editor" >/dev/null

echo "-- the keyboard is on the first background at start-up"
wait_focused "radio button" "背景 1（赤）" "at start-up"

echo "-- the client area and the canvas at their designed places on screen"
clients=$(tree | awk -F'\t' '$1 == 2 && $2 == "filler" { print $5 }')
[ "$clients" = "187,140,659,481" ] || fail "the client area is at ${clients:-nowhere}, designed 187,140,659,481"
canvas=$(field graphic 出来上がり 5)
[ "$canvas" = "545,191,284,58" ] || fail "the canvas is at ${canvas:-nowhere}, designed 545,191,284,58"

echo "-- every control has a name of its own"
expected=("push button	更新" "push button	出力" "push button	終了" "push button	デフォルト"
    "push button	印刷" "menu item	バージョン" "panel	背景" "panel	数字" "panel	1行目"
    "panel	2行目" "panel	3行目" "panel	出来上がり" "text	数字" "text	1行目" "text	2行目"
    "text	3行目" "graphic	出来上がり")
colours=(赤 青緑 紫 紺 オリーブ)
for i in 1 2 3 4 5; do
    expected+=("radio button	背景 $i（${colours[$((i - 1))]}）" "graphic	背景 $i の見本")
done
names=$(tree | cut -f2,3)
for control in "${expected[@]}"; do
    [ "$(grep -cxF "$control" <<<"$names")" = 1 ] ||
        fail "not exactly one '${control/	/ }' in the accessibility tree"
done
duplicates=$(awk -F'\t' '$2 != "" && $1 > 0' <<<"$names" | sort | uniq -d)
[ -z "$duplicates" ] || fail "two controls share a name: $duplicates"

echo "-- the canvas describes the label it last drew, and only that"
startup='数字：954\n1行目：AUXILIARY SYSTEMS 32-2398\n2行目：CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR TO BE. A STITCH IN\n3行目：TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM.'
[ "$(field graphic 出来上がり 6)" = "$startup" ] ||
    fail "the canvas describes '$(field graphic 出来上がり 6)'"
click_at 223 492
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "7"
[ "$(field graphic 出来上がり 6)" = "$startup" ] || fail "typing alone changed the description"
click_at 582 340
redrawn=${startup/954/7}
for _ in $(seq 100); do [ "$(field graphic 出来上がり 6)" = "$redrawn" ] && break; sleep 0.1; done
[ "$(field graphic 出来上がり 6)" = "$redrawn" ] ||
    fail "after 更新 the canvas describes '$(field graphic 出来上がり 6)'"

echo "-- the About dialog's buttons are read by their captions; the keyboard comes back after it"
click_at 217 131
wait_window "Velmora Label Editorのﾊﾞｰｼﾞｮﾝ情報" >/dev/null
wait_focused "push button" "OK" "in the About dialog"
[ "$(tree | awk -F'\t' '$2 == "push button" && $3 == "ｼｽﾃﾑ情報(S)..."' | wc -l)" = 1 ] ||
    fail "no button named 'ｼｽﾃﾑ情報(S)...': $(tree | awk -F'\t' '$2 == "push button" { print $3 }')"
xdotool key Escape
wait_focused "push button" "更新" "after the About dialog closed"

echo "-- a failed 出力 reads why in Japanese, the words of the libraries' catalogue among it"
fifo="$SESSION_DIR/fifo-label"
mkfifo "$fifo"
click_at 750 340
wait_window "名前を付けて保存" >/dev/null
sleep 0.3
xdotool type --delay 10 "$fifo"
xdotool key Return
shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
for _ in $(seq 100); do [ "$(shown 名前を付けて保存)" -ge 2 ] && break; sleep 0.1; done
[ "$(shown 名前を付けて保存)" -ge 2 ] || fail "the dialog did not ask whether to replace the FIFO"
xdotool key alt+y
# The question can be mapped before it takes the keyboard (no window manager gives it the
# focus): while it stands, Alt+Y is pressed again.
for i in $(seq 300); do
    [ "$(shown "Velmora Label Editor")" -ge 2 ] && break
    [ $((i % 30)) = 0 ] && [ "$(shown 名前を付けて保存)" -ge 2 ] && xdotool key alt+y
    sleep 0.1
done
[ "$(shown "Velmora Label Editor")" -ge 2 ] || fail "no message said why the FIFO was not replaced"
said="保存先はFIFO（名前付きパイプ）で、ファイルではありません。置き換えられるのはファイルだけなので、そのままにしました。別の名前にしてください。"
# Walking the tree while the windows change can meet an object that has just gone: walk again.
for _ in $(seq 60); do (tree 2>/dev/null || true) | cut -f3 | grep -qF "$said" && break; sleep 0.5; done
tree | cut -f3 | grep -qF "$said" ||
    fail "the warning does not read '$said': $(tree | awk -F'\t' '$2 == "label" { print $3 }')"
xdotool key Return
for _ in $(seq 100); do [ "$(shown "Velmora Label Editor")" = 1 ] && break; sleep 0.1; done

click_at 582 396
expect_clean_exit
echo "PASS"
