#!/usr/bin/env bash
# One real sheet of the installed template catalogue, printed by velmora-label --template and by
# the GNOME label designer's batch tool (glabels-3-batch) from the same template, side by side:
# time, peak memory, and where each label lands on page 1 (the edges of every label's artwork,
# found in both pages rendered at 600 dpi, must agree within 0.1 mm).
# usage: compare_template.sh BUILD_DIR [BRAND:PART] [ROWS]   (default: Avery:L7160 10000)
#   BENCH_OUT=DIR  keep the files there (default: a new folder under /tmp, removed)
set -euo pipefail

build=$1
part=${2:-Avery:L7160}
rows=${3:-10000}
renderer="$build/cli/velmora-label"
catalogue=/usr/share/libglabels-3.0/templates
for tool in glabels-3-batch pdftoppm python3; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (glabels, poppler-utils)" >&2; exit 1; }
done
[ -d "$catalogue" ] || { echo "missing: $catalogue (glabels-data)" >&2; exit 1; }

out=${BENCH_OUT:-$(mktemp -d)}
mkdir -p "$out"
trap '[ -z "${BENCH_OUT:-}" ] && rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen

# The template's figures as velmora-label reads them, and the label's place in its cell: the
# peer draws the artwork where velmora-label fits it, so the two pages can be compared.
"$renderer" --list-templates "$part" | awk -v part="$part" 'tolower($1) == tolower(part)' |
    head -1 >"$out/listed"
[ -s "$out/listed" ] || { echo "no template $part" >&2; exit 1; }
brand=${part%%:*}
number=${part#*:}
# The template element itself, from the installed catalogue, following one equiv.
python3 - "$catalogue" "$brand" "$number" >"$out/template.xml" <<'PY'
import glob, sys, xml.etree.ElementTree as ET
folder, brand, part = sys.argv[1:]
entries = {}
for path in sorted(glob.glob(folder + "/*-templates.xml")):
    for t in ET.parse(path).getroot().iter("Template"):
        entries[(t.get("brand").lower(), t.get("part").lower())] = t
t = entries[(brand.lower(), part.lower())]
if t.get("equiv"):
    source = entries[(brand.lower(), t.get("equiv").lower())]
    t = ET.fromstring(ET.tostring(source))
    t.set("part", part)
for meta in t.findall("Meta"):
    t.remove(meta)
print(ET.tostring(t, encoding="unicode"))
PY
python3 - "$out/template.xml" >"$out/fit" <<'PY'
import re, sys, xml.etree.ElementTree as ET
t = ET.parse(sys.argv[1]).getroot()
def mm(v):
    m = re.match(r"\s*([0-9.]+)\s*(pt|in|mm|cm|pc)?\s*$", v or "0")
    return float(m.group(1)) * {"pt": 25.4 / 72, None: 25.4 / 72, "in": 25.4, "mm": 1,
                               "cm": 10, "pc": 12 * 25.4 / 72}[m.group(2)]
r = t.find("Label-rectangle")
w, h = mm(r.get("width")), mm(r.get("height"))
margin = r.find("Markup-margin")
m = mm(margin.get("size")) if margin is not None else 0
aspect = 284 / 58
up = min(w - 2 * m, (h - 2 * m) * aspect)
turned = min(h - 2 * m, (w - 2 * m) * aspect)
if turned > up:
    raise SystemExit("a portrait cell: choose a landscape one for the comparison")
print(f"{(w - up) / 2 * 72 / 25.4:.4f} {(h - up / aspect) / 2 * 72 / 25.4:.4f} "
      f"{up * 72 / 25.4:.4f} {up / aspect * 72 / 25.4:.4f}")
PY
read -r ax ay aw ah <"$out/fit"
"$renderer" --force --number "" --line1 "" --line2 "" --line3 "" -o "$out/background.png" 2>/dev/null
cat >"$out/labels.glabels" <<DOC
<?xml version="1.0"?>
<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">
  $(cat "$out/template.xml")
  <Objects id="0" rotate="False">
    <Object-image x="${ax}pt" y="${ay}pt" w="${aw}pt" h="${ah}pt" src="background.png"
                  a0="1" a1="0" a2="0" a3="1" a4="0" a5="0"/>
    <Object-text x="$(echo "$ax + 0.75 * $aw / 284 * 12" | bc -l)pt" y="${ay}pt" w="30pt" h="28pt"
                 justify="Left" valign="Top" auto_shrink="False" a0="1" a1="0" a2="0" a3="1" a4="0" a5="0">
      <Span font_family="OSP-DIN" font_size="20" font_weight="Regular" font_italic="False"
            color="0xffffffff" line_spacing="1"><Field name="number"/></Span>
    </Object-text>
  </Objects>
  <Merge type="Text/Comma/Line1Keys" src="labels.csv"/>
</Glabels-document>
DOC
awk -v rows="$rows" 'BEGIN { print "background,number,line1,line2,line3"
    for (i = 0; i < rows; i++) printf "0,%d,UNIT-%05d,LINE TWO %d,LINE THREE\n", i % 1000, i, i }' \
    >"$out/labels.csv"

timed() { /usr/bin/time -f '%e %M' -o "$out/time" "$@" >/dev/null 2>&1; cat "$out/time"; }
read -r ours our_memory < <(timed "$renderer" --force --batch "$out/labels.csv" \
    --template "$part" -o "$out/velmora.pdf")
read -r peer peer_memory < <(cd "$out" && timed glabels-3-batch -o "$out/glabels.pdf" labels.glabels)
echo "== $rows labels on $part: $(cut -d' ' -f2- "$out/listed") =="
printf '%-16s %8.2f s %8d kB\n' velmora-label "$ours" "$our_memory"
printf '%-16s %8.2f s %8d kB\n' glabels-3-batch "$peer" "$peer_memory"
echo "velmora-label: $(echo "scale=1; $peer / $ours" | bc) x faster"

for who in velmora glabels; do
    pdftoppm -r 600 -f 1 -l 1 -gray -singlefile "$out/$who.pdf" "$out/$who"
done
python3 - "$out/velmora.pgm" "$out/glabels.pgm" "$out/template.xml" <<'PY'
import re, sys, xml.etree.ElementTree as ET
def pgm(path):
    data = open(path, "rb").read()
    parts = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    w, h = int(parts.group(1)), int(parts.group(2))
    return w, h, data[parts.end():]
def mm(v):
    m = re.match(r"\s*([0-9.]+)\s*(pt|in|mm|cm|pc)?\s*$", v or "0")
    return float(m.group(1)) * {"pt": 25.4 / 72, None: 25.4 / 72, "in": 25.4, "mm": 1,
                               "cm": 10, "pc": 12 * 25.4 / 72}[m.group(2)]
t = ET.parse(sys.argv[3]).getroot()
r = t.find("Label-rectangle")
cw, ch = mm(r.get("width")), mm(r.get("height"))
cells = []
for lay in r.findall("Layout"):
    for row in range(int(lay.get("ny"))):
        for col in range(int(lay.get("nx"))):
            cells.append((mm(lay.get("x0")) + col * mm(lay.get("dx")),
                          mm(lay.get("y0")) + row * mm(lay.get("dy"))))
dot = 25.4 / 600
def edges(image, x, y):
    w, h, px = image
    ink = lambda i, j: px[j * w + i] < 128
    mid_y = int((y + ch / 2) / dot)
    mid_x = int((x + cw / 2) / dot)
    across = [i for i in range(int(x / dot), int((x + cw) / dot)) if ink(i, mid_y)]
    down = [j for j in range(int(y / dot), int((y + ch) / dot)) if ink(mid_x, j)]
    if not across or not down:
        return None
    return (across[0] * dot, down[0] * dot, (across[-1] + 1) * dot, (down[-1] + 1) * dot)
ours, theirs = pgm(sys.argv[1]), pgm(sys.argv[2])
worst = 0
for x, y in cells:
    a, b = edges(ours, x, y), edges(theirs, x, y)
    if a is None or b is None:
        print(f"cell at {x:.2f},{y:.2f} mm: no label on {'velmora' if a is None else 'glabels'}")
        worst = float("inf")
        continue
    worst = max(worst, max(abs(p - q) for p, q in zip(a, b)))
print(f"page 1, {len(cells)} labels: edges agree within {worst:.3f} mm (limit 0.1 mm)")
sys.exit(0 if worst <= 0.1 else 1)
PY
