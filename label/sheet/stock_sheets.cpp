/*
 * Builds sheet requests from a stock template, a bare paper size or the size of a single label.
 * The last two both end in sheetOfGeometry(), where marginGrid() turns the figures into one grid;
 * a template brings grids of its own instead, one for each of its layouts, which share its cell
 * size, markup margin and rounding.
 */
#include "label/sheet/stock_sheets.h"

#include <cmath>

namespace label {

SheetRequest sheetOfStock(const stock::StockTemplate& stock) {
    SheetRequest request;
    request.page = stock.page;
    for (const stock::StockLayout& layout : stock.layouts) {
        request.layouts.push_back({layout.columns, layout.rows, layout.firstCell,
                                   QSizeF(layout.across, layout.down), stock.cell,
                                   stock.markupMargin, stock.round});
    }
    return request;
}

SheetRequest sheetOfPaper(QSizeF paper) {
    SheetGeometry geometry;
    geometry.sheet = paper;
    return sheetOfGeometry(geometry);
}

SheetRequest sheetOfGeometry(const SheetGeometry& geometry) {
    SheetRequest request;
    request.page = geometry.sheet;
    request.layouts = {marginGrid(geometry)};
    return request;
}

SheetRequest labelPages(const QMarginsF& margins, double labelWidth) {
    const double height = labelWidth * naturalHeightMm / naturalWidthMm;
    // Rounds up and not to the nearest: a side of 90.301 mm becomes 90.31, whereas 90.30 would be
    // too narrow for the label.
    const auto up = [](double side) { return std::ceil(side * 100) / 100; };
    SheetGeometry geometry;
    geometry.margins = margins;
    geometry.gap = QSizeF(0, 0);
    geometry.labelWidth = labelWidth;
    geometry.sheet = QSizeF(up(labelWidth + margins.left() + margins.right()),
                            up(height + margins.top() + margins.bottom()));
    SheetRequest request = sheetOfGeometry(geometry);
    // A page of one label is the picture itself, printed on its own.
    request.corners = true;
    return request;
}

} // namespace label
