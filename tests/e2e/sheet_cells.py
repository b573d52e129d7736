#!/usr/bin/python3
"""What lies in each cell of a label sheet's page, as a printed or saved PDF has it.

usage: sheet_cells.py ink PAGE.pgm DPI GRID
       sheet_cells.py words PAGE.xhtml GRID
GRID is the template's layout in points, as its catalogue gives it: NX,NY,X0,Y0,DX,DY,W,H
(labels across and down, the first cell's corner, the pitch, the cell's size). Cells are
numbered as the places of the sheet: by rows down the page, left to right along each.

ink: a page rendered by `pdftoppm -gray -r DPI`; prints for each cell its number and the box
of the ink inside it, in millimetres from the cell's top-left corner (left, top, width,
height, to 0.01 mm), or "-" when the cell is blank.
words: the first page of `pdftotext -bbox`; prints each word and the number of the cell its
middle lies in, 0 outside every cell.
"""
import re
import sys

MM_PER_POINT = 25.4 / 72
INK = 128  # darker than half way from paper to black: the edge as the eye finds it


def cells(grid):
    nx, ny, x0, y0, dx, dy, w, h = (float(v) for v in grid.split(","))
    for row in range(int(ny)):
        for column in range(int(nx)):
            yield (x0 + column * dx, y0 + row * dy, w, h)


def read_pgm(path):
    with open(path, "rb") as file:
        data = file.read()
    fields = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not fields:
        sys.exit(f"{path} is not a binary grey map")
    width, height = int(fields.group(1)), int(fields.group(2))
    pixels = data[fields.end():]
    return width, height, pixels


def ink(path, dpi, grid):
    width, height, pixels = read_pgm(path)
    per_point = dpi / 72
    dark = bytes(1 if value < INK else 0 for value in range(256))
    for number, (x, y, w, h) in enumerate(cells(grid), start=1):
        left, right = round(x * per_point), min(round((x + w) * per_point), width)
        top, bottom = round(y * per_point), min(round((y + h) * per_point), height)
        found = None
        for row in range(top, bottom):
            line = pixels[row * width + left:row * width + right].translate(dark)
            first = line.find(1)
            if first < 0:
                continue
            last = line.rfind(1)
            if found is None:
                found = [first, row, last, row]
            else:
                found = [min(found[0], first), found[1], max(found[2], last), row]
        if found is None:
            print(f"{number}\t-")
            continue
        mm = 25.4 / dpi
        box = (found[0] * mm + left * mm - x * MM_PER_POINT,
               found[1] * mm - y * MM_PER_POINT,
               (found[2] - found[0] + 1) * mm, (found[3] - found[1] + 1) * mm)
        print(f"{number}\t" + "\t".join(f"{v:.2f}" for v in box))


def words(path, grid):
    with open(path, encoding="utf-8") as file:
        page = file.read()
    boxes = list(cells(grid))
    for match in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                             r'yMax="([\d.]+)">([^<]*)</word>', page):
        x = (float(match.group(1)) + float(match.group(3))) / 2
        y = (float(match.group(2)) + float(match.group(4))) / 2
        number = next((n for n, (cx, cy, w, h) in enumerate(boxes, start=1)
                       if cx <= x < cx + w and cy <= y < cy + h), 0)
        print(f"{match.group(5)}\t{number}")


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "ink":
        ink(sys.argv[2], float(sys.argv[3]), sys.argv[4])
    elif len(sys.argv) == 4 and sys.argv[1] == "words":
        words(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
