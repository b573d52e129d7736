#!/usr/bin/env bash
# The editor started in a real X window maps no print library until 「印刷」 is pressed, and
# then loads them and reports the missing printer. No print server is reachable in the session,
# so nothing can reach a real printer.
# usage: print_on_demand.sh EDITOR
set -euo pipefail
editor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_session.sh"
trap stop_session EXIT
start_session
export CUPS_SERVER="$SESSION_DIR/no-print-server.sock"

print_libraries='/(libQt6PrintSupport\.so[^/]*|libcups\.so[^/]*|velmora-print\.so)$'
mapped() { awk '$6 ~ /\.so/ {print $6}' "/proc/$APP_PID/maps" | sort -u; }

"$editor" >"$SESSION_DIR/editor.log" 2>&1 &
APP_PID=$!
main=$(wait_window "Velmora Label Editor")
window_geometry "$main"
menu=$((WIN_H - 481))
mapped >"$SESSION_DIR/before"

echo "-- started: the window libraries are mapped, the print libraries are not"
grep -q '/libQt6Widgets\.so' "$SESSION_DIR/before" || fail "no libQt6Widgets in the editor's maps"
if grep -E "$print_libraries" "$SESSION_DIR/before"; then fail "mapped before 「印刷」"; fi

echo "-- 「印刷」 loads them and reports that no printer can be found"
click_at $((WIN_X + 395)) $((WIN_Y + menu + 312))
boxes() { xdotool search --onlyvisible --name '^Velmora Label Editor$' 2>/dev/null | wc -l; }
for _ in $(seq 100); do [ "$(boxes)" -ge 2 ] && break; sleep 0.1; done
[ "$(boxes)" -ge 2 ] || fail "no message appeared after 「印刷」"
kill -0 "$APP_PID" || fail "the editor ended after 「印刷」"
mapped >"$SESSION_DIR/after"
for library in libQt6PrintSupport.so libcups.so velmora-print.so; do
    grep -q "/$library" "$SESSION_DIR/after" || fail "$library is not mapped after 「印刷」"
done
echo "   $(comm -13 "$SESSION_DIR/before" "$SESSION_DIR/after" | wc -l) libraries loaded on 「印刷」"

echo "-- the message closed, 終了 ends the program with status 0"
xdotool key Return
for _ in $(seq 100); do [ "$(boxes)" -lt 2 ] && break; sleep 0.1; done
click_at $((WIN_X + 395)) $((WIN_Y + menu + 256))
expect_clean_exit
echo "PASS"
