#!/usr/bin/env bash
# What the editor's return to the system's whole font configuration costs once its window is up
# (app/system_fonts_when_idle.cpp): how long after the window was shown the faces were in use,
# how long the main thread was held by it at a time and in all, and the longest the main thread
# kept its event loop from turning in the first second after the window was shown, while a timer
# looked a font up every millisecond as a keystroke would (app/main_thread_waits.h: that also
# counts the waits for the toolkit's font database while another thread lists the faces), with
# this machine's fonts and a desktop's. Reads the figures the editor logs with the category
# velmora.fonts at debug level. usage: idle_font_switch.sh BUILD_DIR [RUNS]
#   FONT_SETS=DIR  the font sets bench/font_sets.sh made (default: BUILD_DIR/font-sets)
#   BASELINE=DIR   another build folder (an earlier commit's), started in the same rounds
#   CORES=LIST     pin the editors to these CPUs (taskset's list)
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-15}
sets=${FONT_SETS:-$build/font-sets}
baseline=${BASELINE:-}
editors=("$build/app/velmora-label-editor")
[ -z "$baseline" ] || editors+=("$(cd "$baseline" && pwd)/app/velmora-label-editor")
for needed in "${editors[@]}" "$sets/machine.conf" "$sets/desktop.conf"; do
    [ -e "$needed" ] || { echo "idle_font_switch.sh: missing $needed (run bench/font_sets.sh first)" >&2; exit 1; }
done
pin=()
[ -n "${CORES:-}" ] && pin=(taskset -c "$CORES")
scratch=$(mktemp -d)
trap 'kill ${xvfb:-} 2>/dev/null; rm -rf "$scratch"' EXIT
export XDG_RUNTIME_DIR="$scratch" XDG_CACHE_HOME="$scratch/cache" HOME="$scratch"
export DBUS_SESSION_BUS_ADDRESS="disabled:" QT_LOGGING_RULES="velmora.fonts.debug=true"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -dpi 96 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 "$scratch/display")"
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
# EDITOR SET: one start, until the editor says the faces are in use and, if it watches its main
# thread, until the second is up. Prints "IN_USE AT_A_TIME IN_ALL LONGEST_WAIT" ("-" for what
# the editor does not say; an editor that holds the main thread once says one figure for both).
once() {
    local log="$scratch/log" pid _
    FONTCONFIG_FILE="$sets/$2.conf" "${pin[@]}" "$1" >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 200); do grep -q 'faces in use' "$log" && break; sleep 0.025; done
    if grep -q 'at a time at most' "$log"; then
        for _ in $(seq 100); do grep -q 'longest wait' "$log" && break; sleep 0.025; done
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    local use held all wait
    use=$(sed -n 's/.* in use \([0-9.]*\) ms after the window was shown.*/\1/p' "$log")
    held=$(sed -n 's/.*the main thread held \([0-9.]*\) ms.*/\1/p' "$log")
    all=$(sed -n 's/.* \([0-9.]*\) ms in all in .*/\1/p' "$log")
    wait=$(sed -n 's/.*longest wait in the first .* shown: \([0-9.]*\) ms.*/\1/p' "$log")
    echo "${use:--} ${held:--} ${all:-${held:--}} ${wait:--}"
}
for set in machine desktop; do
    for i in "${!editors[@]}"; do once "${editors[$i]}" "$set" >/dev/null; done
done
for _ in $(seq "$runs"); do
    for set in machine desktop; do
        for i in "${!editors[@]}"; do once "${editors[$i]}" "$set" >>"$scratch/$set-$i"; done
    done
done
field() { # FILE COLUMN: the median, or "-"
    local values
    values=$(cut -d' ' -f"$2" <"$1" | grep -v '^-$' || true)
    if [ -z "$values" ]; then echo "-"; else median <<<"$values"; fi
}
echo "== the system's faces back in use after the window is shown (median of $runs, interleaved) =="
for set in machine desktop; do
    faces=$(FONTCONFIG_FILE="$sets/$set.conf" fc-list | wc -l)
    for i in "${!editors[@]}"; do
        name=this
        [ "$i" = 0 ] || name=baseline
        f="$scratch/$set-$i"
        printf '%-8s %4d faces, %-8s in use %5s ms after the window was shown; main thread held %5s ms at a time, %5s ms in all; longest wait in the first second %5s ms\n' \
            "$set" "$faces" "$name" "$(field "$f" 1)" "$(field "$f" 2)" "$(field "$f" 3)" "$(field "$f" 4)"
    done
done
