#include "label/stock/stock_template.h"

#include <QCoreApplication>

#include <algorithm>

namespace label::stock {

namespace {

// Called qualified, so that the translation tools file each text under the context it is
// looked up in.
struct StockTemplateTexts {
    Q_DECLARE_TR_FUNCTIONS(StockTemplate)
};

// The smallest label of the catalogue is 3 mm a side; below a millimetre nothing is legible.
constexpr double smallestSide = 1.0;

// Boxes print rounded figures, and the catalogue holds sheets whose pitch is short of the label
// by up to a twenty-fifth of it (4 % at most); more than this is labels on top of each other.
constexpr double overlapAtMost = 0.05;

bool overlaps(int count, double pitch, double side) {
    return count > 1 && pitch < side * (1 - overlapAtMost);
}

} // namespace

qint64 StockTemplate::perSheet() const {
    // Each layout holds fewer than 2^62 cells, so no sum on the way can overflow.
    constexpr qint64 most = qint64{1} << 62;
    qint64 cells = 0;
    for (const StockLayout& layout : layouts) {
        cells = std::min(cells + layout.cells(), most);
    }
    return cells;
}

std::optional<CellProblem> cellProblem(const StockTemplate& stock) {
    if (!(stock.cell.width() >= smallestSide && stock.cell.height() >= smallestSide)) {
        return CellProblem{false,
                           StockTemplateTexts::tr("a label of %1 x %2 mm is too small to print; a "
                                                  "label needs at least %3 mm a side")
                               .arg(stock.cell.width())
                               .arg(stock.cell.height())
                               .arg(smallestSide)};
    }
    for (const StockLayout& layout : stock.layouts) {
        if (overlaps(layout.columns, layout.across, stock.cell.width()) ||
            overlaps(layout.rows, layout.down, stock.cell.height())) {
            return CellProblem{true,
                               StockTemplateTexts::tr(
                                   "a pitch of %1 x %2 mm is less than the label size %3 x %4 mm: "
                                   "the labels would overlap")
                                   .arg(layout.across)
                                   .arg(layout.down)
                                   .arg(stock.cell.width())
                                   .arg(stock.cell.height())};
        }
    }
    return std::nullopt;
}

} // namespace label::stock
