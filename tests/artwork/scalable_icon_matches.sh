#!/usr/bin/env bash
# The scalable icon shows the pixels of the drawn ones: rendered by an SVG renderer of its own
# at each enlarged size, it equals the committed PNG of that size pixel for pixel.
# usage: scalable_icon_matches.sh RESOURCES_DIR
set -euo pipefail
icons=$1/icon/hicolor
for tool in rsvg-convert compare; do
    command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is missing; install the Debian packages librsvg2-bin imagemagick" >&2; exit 1; }
done
rendered=$(mktemp -d)
trap 'rm -rf "$rendered"' EXIT
status=0
for size in 32 64 128 256; do
    rsvg-convert -w "$size" -h "$size" -o "$rendered/$size.png" \
        "$icons/scalable/apps/velmora-label-editor.svg"
    # Laid on magenta, which the icon does not use, so a pixel that is opaque in one and
    # transparent in the other differs too.
    on_magenta() { convert "$1" -background '#ff00ff' -alpha remove -alpha off "$2"; }
    on_magenta "$rendered/$size.png" "$rendered/svg.ppm"
    on_magenta "$icons/${size}x${size}/apps/velmora-label-editor.png" "$rendered/png.ppm"
    differing=$(compare -metric AE "$rendered/svg.ppm" "$rendered/png.ppm" null: 2>&1) || true
    if [ "$differing" != 0 ]; then
        echo "FAIL: the scalable icon at $size px differs from the $size px icon in $differing pixels" >&2
        status=1
    fi
done
exit $status
