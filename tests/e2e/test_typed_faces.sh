#!/usr/bin/env bash
# The real program starts with only the faces its window shows at start. Japanese and symbols
# typed later, ⚙ from a face that was not among them, are shown in the line edit, and drawn on
# the label, with the faces the whole font configuration gives them, as when every face was
# listed from the start; also when the start-up faces cannot be kept between runs.
# usage: test_typed_faces.sh EDITOR RENDER_LABEL LINE_EDIT_PICTURE
set -euo pipefail
editor=$1 render=$2 picture=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_session.sh"
trap stop_session EXIT
start_session
export XDG_CACHE_HOME="$SESSION_DIR/cache"
# What the keyboard map has, and what xdotool types through a key it maps for the moment.
typed_plain="No. 1 "
typed_mapped="⚙♻✈ 品番 検査"
typed="$typed_plain$typed_mapped"
# Every installed face that has ⚙ (U+2699).
symbol_faces=$(fc-list ':charset=2699' file | sed 's/: *$//' | sort -u)
[ -n "$symbol_faces" ] || fail "no installed face has ⚙; install fonts-symbola or fonts-dejavu"

echo "-- the reference: 1行目 holding the text, with every face listed from the start"
read -r box_x box_y box_w box_h < <("$picture" "$SESSION_DIR/whole-box.png" Text2 "$typed")
# Inside the frame only: a grabbed widget's rounded corners show no parent behind them.
box_x=$((box_x + 2)) box_y=$((box_y + 2)) box_w=$((box_w - 4)) box_h=$((box_h - 4))
convert "$SESSION_DIR/whole-box.png" -crop "${box_w}x$box_h+2+2" +repage "$SESSION_DIR/box.png"

"$editor" >"$SESSION_DIR/editor.log" 2>&1 &
APP_PID=$!
wait_window "Velmora Label Editor" >/dev/null

echo "-- the window starts with a handful of faces, none of which has ⚙"
kept=$(sed -n 's/^F //p' "$XDG_CACHE_HOME"/velmora-label/faces-* 2>/dev/null || true)
[ -n "$kept" ] || fail "the editor kept no start-up faces under $XDG_CACHE_HOME/velmora-label"
while read -r face; do
    if grep -qxF "$face" <<<"$kept"; then fail "the start-up faces hold $face, which has ⚙"; fi
done <<<"$symbol_faces"

# Types the text into 1行目 of the running editor, presses 更新 (which takes the focus, and the
# caret with it, from the line edit) and checks what the line edit shows. A character the
# keyboard map lacks, xdotool types through a key it maps for the length of its delay and then
# maps back: a client that reads the map only after that has lost the character, which a busy
# machine made common at a delay of 60 ms. So those characters are typed slowly, and the text is
# typed again, over what is there, up to three times; a face missing from the line edit shows in
# every try.
type_until_shown() {
    local attempt
    for attempt in 1 2 3; do
        # The client area lies at (187, 140); 更新 at (395, 200) in it.
        click_at $((187 + box_x + box_w / 2)) $((140 + box_y + box_h / 2))
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 60 "$typed_plain"
        xdotool type --delay 400 "$typed_mapped"
        click_at $((187 + 395)) $((140 + 200))
        wait_screen_equals "$SESSION_DIR/box.png" $((187 + box_x)) $((140 + box_y)) \
            "$box_w" "$box_h" && return 0
        echo "-- 1行目 differs from the reference after typing (try $attempt)"
    done
    return 1
}

# Types the text into 1行目 and checks what it shows, and what 更新 draws.
type_and_compare() {
    type_until_shown || fail "1行目 does not show the typed text as with every face listed at start"
    wait_screen_equals "$SESSION_DIR/typed.png" 545 191 284 58 ||
        fail "after 更新 the canvas does not draw the typed text as the renderer does"
    # 終了 ends the program with status 0.
    click_at $((187 + 395)) $((140 + 256))
    expect_clean_exit
}
QT_QPA_PLATFORM=offscreen "$render" "$SESSION_DIR/typed.png" 0 954 "$typed" \
    "CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR TO BE. A STITCH IN" \
    "TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM."

echo "-- typed into 1行目, the text is shown and drawn with the whole configuration's faces"
type_and_compare

echo "-- the same with nowhere to keep the start-up faces"
export XDG_CACHE_HOME="$SESSION_DIR/not-a-folder"
echo "not a folder" >"$XDG_CACHE_HOME"
"$editor" >"$SESSION_DIR/editor.log" 2>&1 &
APP_PID=$!
wait_window "Velmora Label Editor" >/dev/null
type_and_compare
echo "PASS"
