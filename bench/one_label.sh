# Sourced by the side-by-side scripts: one label as velmora-label and ImageMagick both draw it,
# and the check that both outputs carry the four texts where the layout puts them.
# Needs: renderer (velmora-label), convert, background, font set by the sourcing script.

# The editor's default texts at the sizes and cell origins of label/render/label_layout.h:
# twips / 15 gives pixels; NorthWest gravity puts the top of the text's cell, not its baseline,
# there. Both programs get the four texts: the renderer draws left-out texts as empty.
number="954"
line1="AUXILIARY SYSTEMS 32-2398"
line2="CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR TO BE. A STITCH IN"
line3="TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM."
# Argument vectors without the output name, which goes last; the texts are single arguments,
# so no shell ever splits or expands them.
im_label=("$convert" "$background" -density 96 -font "$font" -fill white -gravity NorthWest
    -pointsize 28 -annotate +12+11 "$number" -pointsize 12 -annotate +67+11 "$line1"
    -pointsize 7 -annotate +67+27 "$line2" -pointsize 7 -annotate +67+37 "$line3")
vl_label=("$renderer" --force --number "$number" --line1 "$line1" --line2 "$line2"
    --line3 "$line3" -o)

# The four texts' bands (WxH+X+Y on the 284 × 58 label), from the same origins and sizes.
text_areas=(40x44+12+11 210x15+67+11 216x10+67+27 216x10+67+37)

# ink FILE AREA: pixels brighter than half in AREA (the texts are white on a dark ground).
ink() {
    convert "$1" -crop "$2" +repage -colorspace gray -threshold 50% -format '%[fx:round(mean*w*h)]' info:
}

# same_label VELMORA_FILE IMAGEMAGICK_FILE: fails unless each text's band holds ink in both
# outputs, within a factor of 1.5 of each other, and the background alone has none there; a
# run that drew no text, or another text, then cannot be reported.
same_label() {
    local area v m b
    for area in "${text_areas[@]}"; do
        v=$(ink "$1" "$area")
        m=$(ink "$2" "$area")
        b=$(ink "$background" "$area")
        if [ "$b" -ne 0 ] || [ "$v" -lt 20 ] || [ "$m" -lt 20 ] ||
            [ $((v * 2)) -gt $((m * 3)) ] || [ $((m * 2)) -gt $((v * 3)) ]; then
            echo "not the same label: text band $area has $v lit pixels in $1, $m in $2," \
                "$b in the background" >&2
            return 1
        fi
    done
}
