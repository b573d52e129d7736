#!/usr/bin/env bash
# Start-up time under Xvfb: process start to the main window's first painted frame and to its
# mapping (its label is drawn before it is shown), beside a bare Qt window and one holding a
# line of Japanese text in the same run. usage: startup.sh BUILD_DIR [RUNS]
# BASELINE=EDITOR times another build of the editor (an earlier commit's) in the same runs.
set -euo pipefail
build=$1 runs=${2:-30}
timer="$build/bench/startup/map_timer"
bare="$build/bench/startup/bare_window"
editor="$build/app/velmora-label-editor"
baseline=${BASELINE:-}
dir=$(mktemp -d)
trap 'kill ${xvfb:-} 2>/dev/null; rm -rf "$dir"' EXIT
# The server picks a free display itself; map_timer tells the first painted frame from the
# black root.
Xvfb -displayfd 3 -br -screen 0 1280x1024x24 -nolisten tcp -dpi 96 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
[ -s "$dir/display" ] || { echo "startup.sh: Xvfb did not start" >&2; exit 1; }
# No session bus: the toolkit would otherwise spawn one per start, which is not what a desktop
# session pays and varies from run to run.
export DISPLAY=":$(head -n 1 "$dir/display")" XDG_RUNTIME_DIR="$dir" HOME="$dir" DBUS_SESSION_BUS_ADDRESS="disabled:"
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
# Warm the caches (fontconfig, shared libraries) once for both.
"$timer" 2 "$bare" >/dev/null
"$timer" 2 "$editor" >/dev/null
[ -z "$baseline" ] || "$timer" 2 "$baseline" >/dev/null
# Interleaved, so that drift in the machine's load touches both alike.
for _ in $(seq "$runs"); do
    "$timer" 1 "$bare" >>"$dir/bare"
    "$timer" 1 "$bare" --text >>"$dir/text"
    "$timer" 1 "$editor" >>"$dir/editor"
    [ -z "$baseline" ] || "$timer" 1 "$baseline" >>"$dir/baseline"
done
column() { cut -d' ' -f"$1" <"$dir/$2" | median; } # 1 mapped, 2 painted
for what in "2 first painted frame" "1 mapped window"; do
    c=${what%% *}
    b=$(column "$c" bare)
    t=$(column "$c" text)
    e=$(column "$c" editor)
    printf 'start-up to the %s, median of %d runs:\n' "${what#* }" "$runs"
    printf '  editor %.1f ms\n  bare Qt window %.1f ms (editor/bare %.2f)\n' "$e" "$b" "$(echo "$e / $b" | bc -l)"
    printf '  bare window with one line of Japanese text %.1f ms (editor/that %.2f)\n' "$t" "$(echo "$e / $t" | bc -l)"
    if [ -n "$baseline" ]; then
        p=$(column "$c" baseline)
        printf '  baseline editor (%s) %.1f ms (editor/baseline %.2f)\n' "$baseline" "$p" "$(echo "$e / $p" | bc -l)"
    fi
done
