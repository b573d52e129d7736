#!/usr/bin/env bash
# What the editor's return to the system's whole font configuration costs once its window is up
# (app/system_fonts_when_idle.cpp): how long after the window was shown the faces were in use,
# and how long the main thread was held meanwhile (the longest a keystroke could wait for them),
# with this machine's fonts and a desktop's. Reads the figures the editor logs with the category
# velmora.fonts at debug level. usage: idle_font_switch.sh BUILD_DIR [RUNS]
#   FONT_SETS=DIR  the font sets bench/font_sets.sh made (default: BUILD_DIR/font-sets)
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-15}
sets=${FONT_SETS:-$build/font-sets}
editor="$build/app/velmora-label-editor"
for needed in "$editor" "$sets/machine.conf" "$sets/desktop.conf"; do
    [ -e "$needed" ] || { echo "idle_font_switch.sh: missing $needed (run bench/font_sets.sh first)" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'kill ${xvfb:-} 2>/dev/null; rm -rf "$scratch"' EXIT
export XDG_RUNTIME_DIR="$scratch" XDG_CACHE_HOME="$scratch/cache" HOME="$scratch"
export DBUS_SESSION_BUS_ADDRESS="disabled:" QT_LOGGING_RULES="velmora.fonts.debug=true"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -dpi 96 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 "$scratch/display")"
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
once() { # SET: one start, until the editor says the faces are in use
    local log="$scratch/log" pid _
    FONTCONFIG_FILE="$sets/$1.conf" "$editor" >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 200); do grep -q 'faces in use' "$log" && break; sleep 0.025; done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    sed -n 's/.* in use \([0-9.]*\) ms after the window was shown, the main thread held \([0-9.]*\) ms.*/\1 \2/p' "$log"
}
for set in machine desktop; do once "$set" >/dev/null; done
for _ in $(seq "$runs"); do
    for set in machine desktop; do once "$set" >>"$scratch/$set"; done
done
echo "== the system's faces back in use after the window is shown (median of $runs, interleaved) =="
for set in machine desktop; do
    printf '%-8s %d faces: in use %5.1f ms after the window was shown; main thread held %5.1f ms\n' \
        "$set" "$(FONTCONFIG_FILE="$sets/$set.conf" fc-list | wc -l)" \
        "$(cut -d' ' -f1 <"$scratch/$set" | median)" "$(cut -d' ' -f2 <"$scratch/$set" | median)"
done
