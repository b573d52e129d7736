#pragma once

#include "label/sheet/sheet_request.h"

#include "label/render/label_layout.h"
#include "label/render/vector_label.h"

#include <vector>

class QImage;
class QPainter;

// Drawing a page of labels on any QPainter (a PDF, a printer, a preview), in the painter's
// coordinates taken as millimetres from the page's top-left corner.
namespace label {

// One label and the cell it takes on its page.
struct PageLabel {
    qint64 cell = 0; // index into pageCells()
    int background = 0;
    LabelTexts texts;
};

// The label fitted into its cell, inside the markup margin, as it lies: a cell of the label's
// own aspect is filled exactly; another is given the largest label that fits, centred, turned
// a quarter clockwise (its top to the cell's right) when the cell is tall and that makes it
// larger, unless the request forbids turning.
struct LabelPlace {
    QRectF box;
    bool turned = false;
};
LabelPlace fittedLabel(const SheetRequest& request, const SheetCell& cell);

// Where the label lies in its cell (fittedLabel()'s box).
QRectF labelPlace(const SheetRequest& request, const SheetCell& cell);

// One label in its cell, mirrored left to right within its place when the request asks, then
// its crop marks and its outline when the request asks for them; `labels` keeps what the
// labels of one run share.
void paintCell(QPainter& painter, LabelPainter& labels, const SheetRequest& request,
               const SheetCell& cell, int background, const LabelTexts& texts);
// The same with the texts laid out ahead (LabelPainter's second paint()).
void paintCell(QPainter& painter, LabelPainter& labels, const SheetRequest& request,
               const SheetCell& cell, int background, const ShapedTexts& texts);

// A picture in its cell as it stands: its pixels at 96 dpi from the cell's top-left corner,
// kept exactly (never resampled or recompressed), then the cell's marks as for a label. It is
// not fitted, turned or mirrored, since it is the very image the user saw.
void paintPicture(QPainter& painter, const SheetRequest& request, const SheetCell& cell,
                  const QImage& picture);

// The labels of one page in the order given; cells without a label stay empty.
void paintPage(QPainter& painter, const SheetRequest& request, const std::vector<SheetCell>& cells,
               const std::vector<PageLabel>& labels);

} // namespace label
