#pragma once

#include "label/sheet/sheet_layout.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace label {

// Everything a run of labels on sheets asks for, whoever asks: the page, its grids of cells,
// where on the first page to start, how often each label is repeated, and what is drawn
// beside the labels. Lengths are millimetres from the page's top-left corner.
struct SheetRequest {
    QSizeF page{210, 297}; // as it lies, landscape already turned
    // The page's cells, grid after grid; a position on the page counts them in reading order
    // (pageCells()), whatever the grids.
    std::vector<SheetGrid> layouts;
    int first = 1; // the position of the first label on the first page, from 1
    // Positions of the first page that stay empty whatever `first` says, from 1, ascending,
    // each once: places already peeled off a used sheet.
    std::vector<int> skipped;
    int copies = 1;       // each label this many times, one after another
    bool collate = false; // the copies as whole runs, one after another, instead
    bool mirror = false;  // each label mirrored left to right in its cell
    bool outline = false; // a thin line around each label's cell
    bool mayTurn = true;  // a label may lie turned in a tall cell where that makes it larger
    bool cropMarks = false;
    // The field beside each bar's rounded ends printed black, as the picture has it; without
    // it the stock's own colour shows there.
    bool corners = false;
    QPointF offset; // shifts everything on the page, to make up for a printer's feed
};

inline constexpr int mostCopies = 10000;

// Pages of one place each, at `place` on a page of size `page`: a label or picture a page, as
// one label is printed at the printable corner of a printer's paper.
SheetRequest onePlaceAPage(QSizeF page, const QRectF& place);

// Why the request cannot be laid out, in words for the user, or nothing: every count and
// length is checked against the limits of sheet_layout.h before anything is multiplied, so a
// request from any source (options, a template file) is safe to lay out once this passes.
std::optional<QString> requestProblem(const SheetRequest& request);

// One cell of a page, in the order labels fill them.
struct SheetCell {
    QRectF rect;            // offset applied
    std::size_t layout = 0; // which grid of the request
    int column = 0;
    int row = 0;
};

// Cells whose tops differ by no more than this lie in one row of the reading order: catalogue
// figures in points or inches, converted, miss one another by far less.
inline constexpr double sameRowMm = 0.01;

// The cells of every page of the request, in the order labels take them, which is the order a
// reader counts them: by their tops, then left to right within a row, whatever grid each
// belongs to. Only for a request that requestProblem() accepts.
std::vector<SheetCell> pageCells(const SheetRequest& request);

// Where the label place `n` of a run falls (counted from 0 over every copy, the first page's
// used positions, before `first` and skipped, not counted).
struct SheetPlace {
    qint64 page = 0; // from 0
    qint64 cell = 0; // index into pageCells()
};
SheetPlace placeOf(const SheetRequest& request, qint64 cellsPerPage, qint64 n);

} // namespace label
