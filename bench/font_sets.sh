#!/usr/bin/env bash
# Start-up against the fonts installed, both font sets in one run: one label a process
# (velmora-label beside ImageMagick, both drawing the four texts in the same face and started
# alike, and beside the toolkit's floor, bench_qt_floor) and the editor's start to its mapped
# window and to its first painted frame (beside a bare Qt window, with and without one line of
# Japanese text), each with this machine's fonts and with an ordinary desktop's (Debian's
# fonts-noto-core, -cjk and -extra added: about 1,970 faces).
# Nothing is installed: the packages are unpacked into a folder and fontconfig is pointed at it
# with FONTCONFIG_FILE; a second configuration without that folder is the baseline under the
# same mechanism. usage: font_sets.sh BUILD_DIR [RUNS]
#   FONT_SETS=DIR  where the desktop's fonts are unpacked (default: BUILD_DIR/font-sets; fetched
#                  once with apt-get download)
#   BASELINE=DIR   another build folder (an earlier commit's), timed in the same runs
#   CORE=N         pin the one-label runs to this CPU
#   EDITOR_CORES=L pin the editor's and the bare windows' runs to these CPUs (taskset's list)
#   CONVERT=...    ImageMagick's convert (default /usr/bin/convert)
#   ONE_LABEL_ONLY=1  stop after the one-label rounds (no X server, no editor)
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
sets=${FONT_SETS:-$build/font-sets}
baseline=${BASELINE:-}
convert=${CONVERT:-/usr/bin/convert}
font=/usr/share/fonts/truetype/opendin/OSP-DIN.ttf
background="$source_dir/resources/backgrounds/background0.bmp"
renderer="$build/cli/velmora-label"
floor_program="$build/bench/bench_qt_floor"
for needed in "$renderer" "$build/app/velmora-label-editor" "$floor_program" \
    "$build/bench/startup/map_timer" "$convert" "$font"; do
    [ -e "$needed" ] || { echo "font_sets.sh: missing $needed" >&2; exit 1; }
done

mkdir -p "$sets"
if [ ! -d "$sets/root/usr/share/fonts" ]; then
    (cd "$sets" && apt-get download fonts-noto-core fonts-noto-cjk fonts-noto-extra >/dev/null &&
        for deb in ./*.deb; do dpkg-deb -x "$deb" root; done && rm -f ./*.deb)
fi
configuration() { # NAME [FONT_DIR]
    {
        echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
        echo "<fontconfig><include>/etc/fonts/fonts.conf</include>"
        [ -z "${2:-}" ] || echo "<dir>$2</dir>"
        echo "<cachedir>$sets/cache-$1</cachedir></fontconfig>"
    } >"$sets/$1.conf"
    FONTCONFIG_FILE="$sets/$1.conf" fc-cache >/dev/null 2>&1 || true
}
configuration machine
configuration desktop "$sets/root/usr/share/fonts"
faces() { FONTCONFIG_FILE="$sets/$1.conf" fc-list | wc -l; }

scratch=$(mktemp -d)
trap '[ -z "${xvfb:-}" ] || kill "$xvfb" 2>/dev/null; rm -rf "$scratch"' EXIT
# A desktop session's folders, private to this run; the renderer keeps its faces in the cache.
export XDG_RUNTIME_DIR="$scratch" XDG_CACHE_HOME="$scratch/cache" HOME="$scratch"
pin=()
[ -n "${CORE:-}" ] && pin=(taskset -c "$CORE")
editor_pin=()
[ -n "${EDITOR_CORES:-}" ] && editor_pin=(taskset -c "$EDITOR_CORES")
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo "font sets: machine $(faces machine) faces, desktop $(faces desktop) faces"

# shellcheck source=bench/one_label.sh
source "$here/one_label.sh"
one_label() { # NAME SET: milliseconds a process, ten processes in a row, each started directly
    local start end i
    # Each program keeps its faces apart: a build would otherwise use the record another build
    # kept, when both write the same format, and be timed with the other's configuration.
    local run=(env "FONTCONFIG_FILE=$sets/$2.conf" "XDG_CACHE_HOME=$scratch/cache-$1" "${pin[@]}")
    case $1 in
        velmora-label) run+=("${vl_label[@]}" "$scratch/velmora-label-$2.bmp") ;;
        baseline) run+=("$baseline/cli/velmora-label" "${vl_label[@]:1}" "$scratch/baseline-$2.bmp") ;;
        imagemagick) run+=("${im_label[@]}" "BMP3:$scratch/imagemagick-$2.bmp") ;;
        qt-floor) run+=("$floor_program") ;;
    esac
    start=$(date +%s%N)
    for i in 1 2 3 4 5 6 7 8 9 10; do "${run[@]}" 2>/dev/null; done
    end=$(date +%s%N)
    echo "$(((end - start) / 10000))" | awk '{printf "%.2f\n", $1 / 1000}'
}
labellers=(velmora-label imagemagick qt-floor)
[ -z "$baseline" ] || labellers+=(baseline)
for set in machine desktop; do
    for who in "${labellers[@]}"; do one_label "$who" "$set" >/dev/null; done
    same_label "$scratch/velmora-label-$set.bmp" "$scratch/imagemagick-$set.bmp"
    [ -z "$baseline" ] || same_label "$scratch/baseline-$set.bmp" "$scratch/imagemagick-$set.bmp"
done
# Interleaved rounds, so that drift in the machine's load touches every command alike.
for _ in $(seq "$runs"); do
    for set in machine desktop; do
        for who in "${labellers[@]}"; do one_label "$who" "$set" >>"$scratch/one-$set-$who"; done
    done
done
echo
echo "== one label, one process (median of $runs rounds of 10 processes${CORE:+, core $CORE}) =="
for set in machine desktop; do
    v=$(median <"$scratch/one-$set-velmora-label")
    m=$(median <"$scratch/one-$set-imagemagick")
    q=$(median <"$scratch/one-$set-qt-floor")
    printf '%-8s velmora-label %6.2f ms   imagemagick %6.2f ms   ratio %.2f (target <= 1.1)   Qt floor %6.2f ms (%.2f of imagemagick)\n' \
        "$set" "$v" "$m" "$(echo "$v / $m" | bc -l)" "$q" "$(echo "$q / $m" | bc -l)"
    if [ -n "$baseline" ]; then
        p=$(median <"$scratch/one-$set-baseline")
        printf '%-8s baseline      %6.2f ms   ratio to imagemagick %.2f\n' "$set" "$p" "$(echo "$p / $m" | bc -l)"
    fi
done
for who in "${labellers[@]}"; do
    printf '%s desktop / machine: %.2f\n' "$who" \
        "$(echo "$(median <"$scratch/one-desktop-$who") / $(median <"$scratch/one-machine-$who")" | bc -l)"
done

[ -z "${ONE_LABEL_ONLY:-}" ] || exit 0

echo
echo "== editor start to first painted frame and to mapped window (Xvfb, median of $runs, interleaved) =="
# The server picks a free display itself; the black root is what map_timer's painted frame is
# told from.
Xvfb -displayfd 3 -br -screen 0 1280x1024x24 -nolisten tcp -dpi 96 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$scratch/display" ] && break; sleep 0.05; done
[ -s "$scratch/display" ] || { echo "font_sets.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$scratch/display")" DBUS_SESSION_BUS_ADDRESS="disabled:"
timer="$build/bench/startup/map_timer"
programs=(editor bare text)
[ -z "$baseline" ] || programs+=(baseline)
start() { # SET PROGRAM RUNS
    local run=(env "FONTCONFIG_FILE=$sets/$1.conf" "${editor_pin[@]}" "$timer" "$3")
    case $2 in
        editor) "${run[@]}" "$build/app/velmora-label-editor" ;;
        baseline) "${run[@]}" "$baseline/app/velmora-label-editor" ;;
        bare) "${run[@]}" "$build/bench/startup/bare_window" ;;
        text) "${run[@]}" "$build/bench/startup/bare_window" --text ;;
    esac
}
for set in machine desktop; do
    for program in "${programs[@]}"; do start "$set" "$program" 2 >/dev/null; done
done
for _ in $(seq "$runs"); do
    for set in machine desktop; do
        for program in "${programs[@]}"; do start "$set" "$program" 1 >>"$scratch/$set-$program"; done
    done
done
column() { cut -d' ' -f"$1" | median; } # 1 mapped, 2 painted
for what in "2 first painted frame" "1 mapped window"; do
    c=${what%% *}
    echo "-- to the $(echo "$what" | cut -d' ' -f2-) --"
    for set in machine desktop; do
        e=$(column "$c" <"$scratch/$set-editor")
        b=$(column "$c" <"$scratch/$set-bare")
        t=$(column "$c" <"$scratch/$set-text")
        printf '%-8s editor %5.1f ms   bare window %5.1f ms (%.2f)   with a Japanese line %5.1f ms (%.2f, target <= 1.0)\n' \
            "$set" "$e" "$b" "$(echo "$e / $b" | bc -l)" "$t" "$(echo "$e / $t" | bc -l)"
        [ -z "$baseline" ] || printf '%-8s baseline editor %5.1f ms (%.2f)\n' "$set" \
            "$(column "$c" <"$scratch/$set-baseline")" "$(echo "$(column "$c" <"$scratch/$set-baseline") / $t" | bc -l)"
        echo "$e" >"$scratch/$set-editor-median"
    done
    printf 'editor desktop / machine: %.2f (target <= 1.10)\n' \
        "$(echo "$(cat "$scratch/desktop-editor-median") / $(cat "$scratch/machine-editor-median")" | bc -l)"
done
