#!/usr/bin/env bash
# Start-up against the fonts installed, both font sets in one run: one label a process
# (velmora-label beside ImageMagick) and the editor's start to its mapped window (beside a bare
# Qt window, with and without one line of text), each with this machine's fonts and with an
# ordinary desktop's (Debian's fonts-noto-core, -cjk and -extra added: about 1,970 faces).
# Nothing is installed: the packages are unpacked into a folder and fontconfig is pointed at it
# with FONTCONFIG_FILE; a second configuration without that folder is the baseline under the
# same mechanism. usage: font_sets.sh BUILD_DIR [RUNS]
#   FONT_SETS=DIR  where the desktop's fonts are unpacked (default: BUILD_DIR/font-sets; fetched
#                  once with apt-get download)
#   BASELINE=DIR   another build folder (an earlier commit's), timed in the same runs
#   CORE=N         pin the one-label runs to this CPU
#   CONVERT=...    ImageMagick's convert (default /usr/bin/convert)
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
for needed in "$build/cli/velmora-label" "$build/app/velmora-label-editor" \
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
trap 'kill ${xvfb:-} 2>/dev/null; rm -rf "$scratch"' EXIT
# A desktop session's folders, private to this run; the renderer keeps its faces in the cache.
export XDG_RUNTIME_DIR="$scratch" XDG_CACHE_HOME="$scratch/cache" HOME="$scratch"
pin=()
[ -n "${CORE:-}" ] && pin=(taskset -c "$CORE")
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo "font sets: machine $(faces machine) faces, desktop $(faces desktop) faces"

# The label ImageMagick draws as compare_imagemagick.sh does: the background and the four
# default texts in OSP-DIN at the layout's sizes and cell origins.
printf '%s\0' "$background" -density 96 -font "$font" -fill white -gravity NorthWest \
    -pointsize 28 -annotate +12+11 "954" -pointsize 12 -annotate +67+11 "AUXILIARY SYSTEMS 32-2398" \
    -pointsize 7 -annotate +67+27 "CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR TO BE. A STITCH IN" \
    -pointsize 7 -annotate +67+37 "TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM." \
    "BMP3:$scratch/imagemagick.bmp" >"$scratch/im.args"
commands=()
for set in machine desktop; do
    env=(env "FONTCONFIG_FILE=$sets/$set.conf")
    commands+=(-n "velmora-label $set" "${env[*]} ${pin[*]} $build/cli/velmora-label --force -o $scratch/one.bmp")
    [ -z "$baseline" ] ||
        commands+=(-n "baseline $set" "${env[*]} ${pin[*]} $baseline/cli/velmora-label --force -o $scratch/one.bmp")
    commands+=(-n "imagemagick $set" "${env[*]} ${pin[*]} xargs -0 -a $scratch/im.args $convert")
done
echo
echo "== one label, one process (hyperfine -N, mean of $((runs * 3)) runs${CORE:+, core $CORE}) =="
hyperfine -N --warmup 5 --runs $((runs * 3)) --export-csv "$scratch/one.csv" "${commands[@]}" >/dev/null
awk -F, 'NR > 1 {name = $1; gsub(/"/, "", name); mean[name] = $2 * 1e3; sd[name] = $3 * 1e3}
    END {
        for (s = 1; s <= 2; ++s) {
            set = s == 1 ? "machine" : "desktop"
            v = mean["velmora-label " set]; m = mean["imagemagick " set]
            printf "%-8s velmora-label %6.1f ms ± %4.1f   imagemagick %6.1f ms ± %4.1f   ratio %.2f (target <= 1.3)\n",
                set, v, sd["velmora-label " set], m, sd["imagemagick " set], v / m
            if (("baseline " set) in mean)
                printf "%-8s baseline      %6.1f ms ± %4.1f   ratio to imagemagick %.2f\n",
                    set, mean["baseline " set], sd["baseline " set], mean["baseline " set] / m
        }
        printf "velmora-label desktop / machine: %.2f (target <= 1.10)\n",
            mean["velmora-label desktop"] / mean["velmora-label machine"]
        if ("baseline machine" in mean)
            printf "baseline desktop / machine: %.2f\n", mean["baseline desktop"] / mean["baseline machine"]
    }' "$scratch/one.csv"

echo
echo "== editor start to mapped window (Xvfb, median of $runs, interleaved) =="
for n in $(seq 120 199); do [ -e "/tmp/.X$n-lock" ] || break; done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -dpi 96 >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$n" DBUS_SESSION_BUS_ADDRESS="disabled:"
for _ in $(seq 400); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
timer="$build/bench/startup/map_timer"
programs=(editor bare text)
[ -z "$baseline" ] || programs+=(baseline)
start() { # SET PROGRAM RUNS
    local run=(env "FONTCONFIG_FILE=$sets/$1.conf" "$timer" "$3")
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
for set in machine desktop; do
    e=$(median <"$scratch/$set-editor")
    b=$(median <"$scratch/$set-bare")
    t=$(median <"$scratch/$set-text")
    printf '%-8s editor %5.1f ms   bare window %5.1f ms (%.2f)   bare window with text %5.1f ms (%.2f, target <= 1.1)\n' \
        "$set" "$e" "$b" "$(echo "$e / $b" | bc -l)" "$t" "$(echo "$e / $t" | bc -l)"
    [ -z "$baseline" ] || printf '%-8s baseline editor %5.1f ms\n' "$set" "$(median <"$scratch/$set-baseline")"
    echo "$e" >"$scratch/$set-editor-median"
done
printf 'editor desktop / machine: %.2f (target <= 1.10)\n' \
    "$(echo "$(cat "$scratch/desktop-editor-median") / $(cat "$scratch/machine-editor-median")" | bc -l)"
