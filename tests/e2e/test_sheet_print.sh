#!/usr/bin/env bash
# The editor's sheet print in the real program, under a real X server, with a private print
# server whose queues capture their jobs: the dialog opened from the finished label's menu by
# the mouse and by the keyboard; Avery L7160 found by its part, places marked used, copies
# printed into the right cells on the stock's paper with no scaling, the next print going on
# at the next free place; the PDF the dialog saves equal to velmora-label's; a sheet composed
# of three different labels kept across a restart and printed; the whole dialog by the
# keyboard alone, read through AT-SPI; and the dialog without the template catalogue.
# usage: with_private_cups.sh test_sheet_print.sh EDITOR VELMORA_LABEL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_session.sh"

# The X server and the folders first, then a session bus of our own that lives inside them, so
# that the accessibility bus it starts leaves nothing in the user's own folders.
if [ "${1:-}" != --on-private-bus ]; then
    need dbus-run-session pdftotext pdftoppm pdfinfo ipptool unshare
    /usr/bin/python3 -c 'import dbus' 2>/dev/null ||
        fail "python3-dbus is missing; install the Debian packages python3-dbus at-spi2-core"
    [ -x /usr/libexec/at-spi-bus-launcher ] ||
        fail "at-spi2-core is missing; install the Debian packages python3-dbus at-spi2-core"
    [ -n "${VELMORA_CUPS_OUT:-}" ] ||
        fail "no private print server: run this under tests/print/with_private_cups.sh"
    # Room for the dialog beside the main window, which keeps its designed place.
    # shellcheck disable=SC2034 # read by start_session
    SESSION_SCREEN=2200x1200
    trap stop_session EXIT
    start_session
    export SESSION_DIR
    status=0
    dbus-run-session -- "$0" --on-private-bus "$@" || status=$?
    trap - EXIT
    stop_session || true
    exit "$status"
fi
editor=$2 renderer=$3
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
stop_editor() { if [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null; then wait "$APP_PID" || true; fi; }
trap stop_editor EXIT

# The user's own template folder holds Avery L7160 as the catalogue writes it, so that no
# package is needed; the editor's settings are written beside it.
export XDG_CONFIG_HOME="$SESSION_DIR/config"
mkdir -p "$XDG_CONFIG_HOME/libglabels/templates"
cat >"$XDG_CONFIG_HOME/libglabels/templates/velmora-test.template" <<'EOF'
<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Avery" part="L7160" size="A4" description="Address Labels">
    <Label-rectangle id="0" width="181.4" height="108.0" round="5">
      <Markup-margin size="5"/>
      <Layout nx="3" ny="7" x0="21.2" y0="43.9" dx="187.2" dy="108.0"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
EOF
# The same figures for sheet_cells.py: grid, first corner, pitch and cell, in points.
grid=3,7,21.2,43.9,187.2,108.0,181.4,108.0
# Where the 284 x 58 label lies in an L7160 cell, in mm: the largest at its aspect inside the
# 5 pt markup margin, centred.
expected_box=$(awk 'BEGIN { mm = 25.4 / 72; w = (181.4 - 10) * mm; h = w * 58 / 284;
    printf "%.3f %.3f %.3f %.3f", 5 * mm, (108 * mm - h) / 2, w, h }')
tolerance=0.1

# depth, role, name, focused or -, x,y,w,h, description; one accessible object a line. The
# stock list's items are left out: the whole catalogue takes long to read.
tree() { /usr/bin/python3 "$here/accessibility_tree.py" "Velmora Label Editor" --prune 用紙の一覧; }
full_tree() { /usr/bin/python3 "$here/accessibility_tree.py" "Velmora Label Editor"; }
# The dialog's part of a tree: the main window has a 「印刷」 too.
in_dialog() { awk -F'\t' '$1 == 1 { inside = ($2 == "dialog" && $3 == "シートに印刷") } inside'; }
dialog_tree() { tree | in_dialog; }
dialog_full_tree() { full_tree | in_dialog; }
# The lines of objects of role $1 whose name matches the shell pattern $2, in the dialog's
# tree, or in the tree the function $3 prints.
objects() {
    local line role name
    while IFS= read -r line; do
        IFS=$'\t' read -r _ role name _ <<<"$line"
        # shellcheck disable=SC2053 # a pattern
        [ "$role" = "$1" ] && [[ "$name" == $2 ]] && echo "$line"
    done < <("${3:-dialog_tree}")
    return 0
}
# Waits up to 10 s for an object of role $1 named like $2; fails saying $3.
wait_object() {
    local _
    for _ in $(seq 50); do
        [ -n "$(objects "$1" "$2" "${4:-dialog_tree}")" ] && return 0
        sleep 0.2
    done
    fail "no $1 '$2' in the accessibility tree: $3"
}
# Clicks the middle of the object of role $1 named exactly $2.
press() {
    local box x y w h
    box=$(objects "$1" "$2" | head -n 1 | cut -f5)
    [ -n "$box" ] && [ "$box" != - ] || fail "no $1 '$2' to click in the accessibility tree"
    IFS=, read -r x y w h <<<"$box"
    click_at $((x + w / 2)) $((y + h / 2))
}
# The role and name of the object with the keyboard focus. An item view's current item reads
# as focused whether the view has the focus or not, so items do not count.
focused() { tree | awk -F'\t' '$4 == "focused" && $2 != "list item" { print $2 ": " $3 }' | tail -n 1; }
wait_focused() {
    local _
    for _ in $(seq 50); do [ "$(focused)" = "$1" ] && return 0; sleep 0.2; done
    fail "the keyboard is on '$(focused)', expected on $1 ($2)"
}
# The names of the preview's places, "N 番、STATE", one a line.
places() { objects "list item" "* 番、*" | cut -f3; }
place() { places | sed -n "${1}p"; }
expect_place() {
    local _
    for _ in $(seq 50); do
        # shellcheck disable=SC2053 # a pattern
        [[ "$(place "$1")" == "$1 番、"$2 ]] && return 0
        sleep 0.2
    done
    fail "place $1 reads '$(place "$1")' to a screen reader, expected '$1 番、$2' ($3)"
}

windows() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l; }
wait_windows() {
    local _
    for _ in $(seq 100); do [ "$(windows)" = "$1" ] && return 0; sleep 0.1; done
    fail "$2"
}
start_editor() {
    "$editor" >>"$SESSION_DIR/editor.log" 2>&1 &
    APP_PID=$!
    wait_window "Velmora Label Editor" >/dev/null
}
# Picks 「シートに印刷...」, the first item of the menu just opened by $1.
choose_sheet_print() {
    wait_windows $(($2 + 1)) "no menu opened on $1"
    xdotool key Down Return
}
# Waits for the dialog and sets it beside the main window; prints its window id.
dialog_shown() {
    local id='' _
    # Searched again and again rather than once with --sync: a search that meets the closing
    # menu's window as it goes gives up with an X error.
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name '^シートに印刷$' 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || fail "no window titled 'シートに印刷' appeared"
    xdotool windowmove --sync "$id" 880 20
    for _ in $(seq 50); do
        [ "$(objects dialog シートに印刷 | cut -f5 | cut -d, -f1)" = 880 ] && break
        sleep 0.2
    done
    echo "$id"
}
# Types $3 into the main window's text box at ($1, $2), and presses 更新.
retype() {
    click_at "$1" "$2"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$3"
    click_at 582 340
}

jobs_seen=0
# Waits for the next job of the default queue; sets job to its file.
next_job() {
    local file _
    jobs_seen=$((jobs_seen + 1))
    file="$VELMORA_CUPS_OUT/job-$jobs_seen.bin"
    for _ in $(seq 200); do [ -s "$file" ] && break; sleep 0.1; done
    [ -s "$file" ] || fail "no job $jobs_seen reached the default queue after 「印刷」 ($1): $(tail -n 5 "$SESSION_DIR/editor.log")"
    job=$file
}
job_attribute() {
    local job socket
    job=$(basename "$1" .bin) job=${job#job-}
    socket=${CUPS_SERVER//\//%2F}
    ipptool -tv "ipp://$socket/jobs/$job" get-job-attributes.test |
        sed -n "s/^ *$2 ([^)]*) = //p"
}
pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
page_size() { pdfinfo "$1" | sed -n 's/^Page size: *//p'; }
# Fails unless page $2 of the PDF $1 holds the label in exactly the cells listed in $3, each
# where the template puts it.
expect_cells() {
    local cells="$SESSION_DIR/cells.txt" number box want
    pdftoppm -gray -r 600 -f "$2" -l "$2" -singlefile "$1" "$SESSION_DIR/page"
    /usr/bin/python3 "$here/sheet_cells.py" ink "$SESSION_DIR/page.pgm" 600 "$grid" >"$cells"
    while IFS=$'\t' read -r number box; do
        if [[ " $3 " == *" $number "* ]]; then
            [ "$box" != - ] || fail "cell $number of page $2 is blank, expected a label ($4)"
            awk -v got="$box" -v want="$expected_box" -v tol="$tolerance" 'BEGIN {
                split(got, g, "\t"); split(want, w, " ");
                for (i = 1; i <= 4; i++) { d = g[i] - w[i]; if (d < -tol || d > tol) exit 1 } }' ||
                fail "the label in cell $number of page $2 lies at (${box//	/, }) mm, expected (${expected_box// /, }) within $tolerance mm ($4)"
        else
            [ "$box" = - ] || fail "cell $number of page $2 holds ink, expected blank ($4); labels in cells $(awk -F'\t' '$2 != "-" { printf "%s ", $1 }' "$cells")"
        fi
    done <"$cells"
    want=$(wc -w <<<"$3")
    [ "$(grep -vc '	-$' "$cells")" = "$want" ] || fail "not $want labels on page $2 ($4)"
}

echo "-- the right button on the finished label opens 「シートに印刷...」"
start_editor
xdotool mousemove --sync 600 210 click 3
choose_sheet_print "the right button on the canvas" 1
dialog_shown >/dev/null

echo "-- its controls are read by their names"
names=$(dialog_tree | cut -f2,3)
# With the catalogue installed, nothing says it is missing.
[ "$(objects label "*glabels-data*" | cut -f5)" = 0,0,0,0 ] ||
    fail "a note names glabels-data though the catalogue is there"
for control in "text	用紙" "list	用紙の一覧" "list	プレビュー" "spin box	開始位置" \
    "spin box	部数" "push button	印刷" "push button	PDF に保存..." \
    "push button	閉じる" "push button	シートに追加" "push button	新しいシート" \
    "check box	角を黒く印刷"; do
    [ "$(grep -cxF "$control" <<<"$names")" = 1 ] ||
        fail "not exactly one ${control%%	*} named ${control#*	} in the dialog's accessibility tree"
done
# A combo box is read as its current text and the label that names it: the default queue.
printer=$(objects "combo box" "*" | cut -f3,7)
[ "$printer" = "$VELMORA_CUPS_QUEUE	プリンター(P):" ] ||
    fail "the printer's choice reads '${printer/	/' labelled by '}', expected '$VELMORA_CUPS_QUEUE' labelled by 'プリンター(P):'"

echo "-- Shift+F10 on an option button brings the one dialog to the front"
click_at 214 184
wait_focused "radio button: 背景 1（赤）" "after a click on the first background"
xdotool key shift+F10
choose_sheet_print "Shift+F10 on an option button" 2
dialog_shown >/dev/null
wait_windows 2 "a second dialog opened beside the first one"
[ "$(tree | awk -F'\t' '$1 == 1 && $2 == "dialog"' | wc -l)" = 1 ] ||
    fail "not one dialog in the accessibility tree"
press "push button" 閉じる
wait_windows 1 "「閉じる」 did not close the dialog"
xdotool mousemove --sync 600 210 click 3
choose_sheet_print "the right button on the canvas, once more" 1
dialog_shown >/dev/null

echo "-- L7160 found by its part; places 1-4 marked used by clicks; 3 copies; 「印刷」"
press text 用紙
xdotool type --delay 20 L7160
xdotool key Return
wait_object label "Avery L7160*" "the chosen stock after L7160 and Enter"
for number in 1 2 3 4; do
    press "list item" "$number 番、*"
    expect_place "$number" 使用済み "after a click on it"
done
press "spin box" 部数
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 3
expect_place 7 印刷する位置 "with 3 copies from place 5"
press "push button" 印刷
next_job "3 copies"
[ "$(pages "$job")" = 1 ] || fail "the job has $(pages "$job") pages, expected 1"
case "$(page_size "$job")" in
595.27* | 595.28*" x 841.89 pts"*) ;;
*) fail "the job's page is $(page_size "$job"), expected A4 (595.28 x 841.89 pts)" ;;
esac
[ "$(job_attribute "$job" print-scaling)" = none ] ||
    fail "the job's print-scaling is '$(job_attribute "$job" print-scaling)', expected none"
media=$(job_attribute "$job" media)
[[ "${media,,}" == *a4* ]] ||
    fail "the job's media is '$(job_attribute "$job" media)', expected A4"
expect_cells "$job" 1 "5 6 7" "3 copies after places 1-4"
for dir in "$VELMORA_CUPS_SECOND_OUT" "$VELMORA_CUPS_LETTER_OUT"; do
    [ -z "$(ls "$dir")" ] || fail "a job reached $dir, not the default queue"
done

echo "-- the next print goes on at place 8"
expect_place 7 使用済み "after the job was accepted"
press "spin box" 部数
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 1
expect_place 8 印刷する位置 "the next free place"
press "push button" 印刷
next_job "1 copy"
expect_cells "$job" 1 8 "the print after 1-7 were used"

echo "-- 「PDF に保存...」 writes the pages velmora-label writes for the same stock, places, copies"
expect_place 9 印刷する位置 "after place 8 was printed"
press "spin box" 部数
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 15
expect_place 21 印刷する位置 "with 15 copies from place 9"
press "push button" "PDF に保存..."
# The file dialog's first opening takes some 15 s under the sanitizers, more on a busy machine.
timeout 60 xdotool search --sync --onlyvisible --name "^名前を付けて保存\$" >/dev/null ||
    fail "no save dialog appeared after 「PDF に保存...」"
sleep 0.3
saved="$SESSION_DIR/saved-sheet.pdf"
xdotool type --delay 10 "$saved"
xdotool key Return
for _ in $(seq 200); do [ -s "$saved" ] && break; sleep 0.1; done
[ -s "$saved" ] || fail "no PDF was saved at $saved"
reference="$SESSION_DIR/reference-sheet.pdf"
QT_QPA_PLATFORM=offscreen "$renderer" -q --template Avery:L7160 --skip 1-8 --copies 15 \
    --editor-texts -o "$reference" || fail "velmora-label could not write the reference PDF"
[ "$(pages "$saved")" = 2 ] && [ "$(page_size "$saved")" = "$(page_size "$reference")" ] ||
    fail "the saved PDF has $(pages "$saved") pages of $(page_size "$saved"), expected 2 of $(page_size "$reference")"
pdftotext -layout "$saved" "$SESSION_DIR/saved.txt"
pdftotext -layout "$reference" "$SESSION_DIR/reference.txt"
cmp -s "$SESSION_DIR/saved.txt" "$SESSION_DIR/reference.txt" ||
    fail "the saved PDF's text differs from velmora-label's: $(diff "$SESSION_DIR/reference.txt" "$SESSION_DIR/saved.txt" | head -5)"
for page in 1 2; do
    pdftoppm -r 300 -png -f "$page" -l "$page" -singlefile "$saved" "$SESSION_DIR/saved-page"
    pdftoppm -r 300 -png -f "$page" -l "$page" -singlefile "$reference" "$SESSION_DIR/reference-page"
    [ "$(pixel_difference "$SESSION_DIR/saved-page.png" "$SESSION_DIR/reference-page.png")" = 0 ] ||
        fail "page $page of the saved PDF does not look like velmora-label's"
done
expect_cells "$saved" 2 "1 2" "the 14th and 15th copies"
expect_place 9 印刷する位置 "a saved PDF marks no place used"

echo "-- a sheet composed of three labels, each drawn by 更新 in the window before 「シートに追加」"
press "push button" 新しいシート
expect_place 1 "*" "after 新しいシート"
for word in ALPHA BRAVO CHARLIE; do
    retype 377 494 "$word"
    press "push button" シートに追加
done
expect_place 1 "追加したラベル「*ALPHA*」" "the first label added"
expect_place 2 "追加したラベル「*BRAVO*」" "the second label added"
expect_place 3 "追加したラベル「*CHARLIE*」" "the third label added"
# For the reader of a run: the dialog with its composed sheet.
[ -z "${VELMORA_SCREENSHOT:-}" ] ||
    import -display "$DISPLAY" -window "$(xdotool search --onlyvisible --name '^シートに印刷$' | head -n 1)" \
        "$VELMORA_SCREENSHOT"
click_at 582 396
expect_clean_exit

echo "-- after a restart, the keyboard alone: Shift+F10 opens the dialog on the composed sheet"
start_editor
wait_focused "radio button: 背景 1（赤）" "the keyboard's place at start-up"
xdotool key shift+F10
choose_sheet_print "Shift+F10 at start-up" 1
dialog_shown >/dev/null
expect_place 1 "追加したラベル「*ALPHA*」" "the composed sheet after a restart"
expect_place 3 "追加したラベル「*CHARLIE*」" "the composed sheet after a restart"

echo "-- Tab to 「印刷」, Space: one page, each text in its own cell"
tab_to() {
    local _
    for _ in $(seq 20); do
        [ "$(focused)" = "$1" ] && return 0
        xdotool key Tab
        sleep 0.1
    done
    fail "Tab never reached $1: the focus stays on '$(focused)'"
}
tab_to "push button: 印刷"
xdotool key space
next_job "the composed sheet"
[ "$(pages "$job")" = 1 ] || fail "the composed sheet printed $(pages "$job") pages, expected 1"
pdftotext -bbox -f 1 -l 1 "$job" "$SESSION_DIR/words.xhtml"
/usr/bin/python3 "$here/sheet_cells.py" words "$SESSION_DIR/words.xhtml" "$grid" >"$SESSION_DIR/words.txt"
cell=1
for word in ALPHA BRAVO CHARLIE; do
    [ "$(awk -F'\t' -v w="$word" '$1 == w { print $2 }' "$SESSION_DIR/words.txt")" = "$cell" ] ||
        fail "'$word' lies in cell $(awk -F'\t' -v w="$word" '$1 == w { print $2 }' "$SESSION_DIR/words.txt"), expected $cell"
    cell=$((cell + 1))
done
expect_cells "$job" 1 "1 2 3" "the composed sheet"
expect_place 3 使用済み "after the composed sheet was printed"

echo "-- every control is reached by Tab and read by its name"
order=()
seen=
for _ in $(seq 30); do
    now=$(focused)
    [ "$now" = "$seen" ] || order+=("$now")
    seen=$now
    [ "${#order[@]}" -gt 1 ] && [ "$now" = "push button: 印刷" ] && break
    xdotool key Tab
    sleep 0.1
done
walked=$(printf '%s\n' "${order[@]}")
expected_order="push button: 印刷
push button: PDF に保存...
push button: 閉じる
text: 用紙
list: 用紙の一覧
list: プレビュー
spin box: 開始位置
push button: 新しいシート
push button: シートに追加
spin box: 部数
spin box: 印刷し直すページ
check box: 角を黒く印刷
combo box: $VELMORA_CUPS_QUEUE
push button: 印刷"
[ "$walked" = "$expected_order" ] ||
    fail "Tab walks the dialog as: $(tr '\n' '|' <<<"$walked"); expected: $(tr '\n' '|' <<<"$expected_order")"

echo "-- in the preview, the arrows move between places and Space marks one"
tab_to "list: プレビュー"
expect_place 4 印刷する位置 "the next place to print, before Space"
# From place 1, the current one, down to place 4 below it.
xdotool key Down space
expect_place 4 使用済み "after Down and Space"
expect_place 5 印刷する位置 "the next place to print once 4 is used"
xdotool key space
expect_place 4 印刷する位置 "after Space again"
xdotool key Escape
wait_windows 1 "Escape did not close the dialog"
# No window manager runs here to hand the keyboard back: the dialog has to.
wait_focused "radio button: 背景 1（赤）" "the main window's control that had the keyboard, once the dialog closed"
click_at 582 396
expect_clean_exit

echo "-- without the template catalogue the dialog opens, offers the named sheets and names the package"
# The catalogue's folders are fixed, so it is hidden under empty folders in a mount namespace
# of the editor's own; where the machine allows none, only a machine without it is checked.
bare="$SESSION_DIR/bare-config"
mkdir -p "$bare"
hidden=
for folder in /usr/share/libglabels-3.0 /usr/local/share/libglabels-3.0; do
    if [ -d "$folder" ]; then hidden+="mount -t tmpfs none $folder && "; fi
done
if unshare --map-current-user --keep-caps --mount true 2>/dev/null; then
    XDG_CONFIG_HOME="$bare" unshare --map-current-user --keep-caps --mount \
        sh -c "${hidden}exec \"\$0\"" "$editor" >>"$SESSION_DIR/editor.log" 2>&1 &
    APP_PID=$!
elif [ -z "$hidden" ]; then
    XDG_CONFIG_HOME="$bare" "$editor" >>"$SESSION_DIR/editor.log" 2>&1 &
    APP_PID=$!
else
    echo "SKIP: the catalogue is installed and this machine gives no mount namespace to hide it"
    echo "PASS"
    exit 0
fi
wait_window "Velmora Label Editor" >/dev/null
wait_focused "radio button: 背景 1（赤）" "the keyboard's place at start-up"
xdotool key shift+F10
choose_sheet_print "Shift+F10 without the catalogue" 1
dialog_shown >/dev/null
stock=$(objects "list item" "*" dialog_full_tree | grep -v ' 番、' | cut -f3)
for sheet in "用紙 A4　*" "用紙 A5　*" "用紙 Letter　*" "ロール紙　*"; do
    # shellcheck disable=SC2053 # a pattern
    grep -q . <<<"$(while IFS= read -r line; do [[ "$line" == $sheet ]] && echo "$line"; done <<<"$stock")" ||
        fail "no stock '$sheet' is offered without the catalogue: $(tr '\n' '|' <<<"$stock" | cut -c1-300)"
done
if grep -q '^Avery' <<<"$stock"; then fail "the catalogue's stock is offered though it is hidden"; fi
note=$(objects label "*glabels-data*" | cut -f5)
[ -n "$note" ] && [ "$note" != 0,0,0,0 ] ||
    fail "no note naming glabels-data is shown without the catalogue"
press "push button" 閉じる
wait_windows 1 "「閉じる」 did not close the dialog"
click_at 582 396
expect_clean_exit
echo "PASS"
