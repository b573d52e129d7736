/*
 * Works out the places of one sheet in advance, so that drawing a label only needs an index.
 * Without a stock template the label fills its cell and brings its crop marks; with one, the label
 * is fitted into the cell and has no marks.
 */
#include "sheet_places.h"

#include <label_in_cell.h>

namespace cli {

SheetPlaces::SheetPlaces(const SheetRequest& request) {
    if (!request.stock) {
        const label::SheetLayout layout(request.geometry);
        page_ = layout.sheet();
        for (int cell = 0; cell < layout.perSheet(); ++cell) {
            const QRectF place = layout.labelRect(cell);
            places_.push_back({place, place, false, layout.cropMarks(cell)});
        }
        return;
    }
    const label::stock::StockTemplate& stock = *request.stock;
    page_ = stock.page;
    const label::stock::LabelInCell fitted =
        label::stock::labelInCell(stock.cell, stock.markupMargin,
                                  label::naturalWidthMm / label::naturalHeightMm, request.mayTurn);
    for (const label::stock::StockLayout& layout : stock.layouts) {
        for (int row = 0; row < layout.rows; ++row) {
            for (int column = 0; column < layout.columns; ++column) {
                // With a first cell at 7.2 mm and 66 mm across, column 2 starts at 7.2 + 2 * 66 =
                // 139.2 mm. The fit was made once for a cell at the origin, so it is only moved
                // here.
                const QPointF corner =
                    layout.firstCell + QPointF(column * layout.across, row * layout.down);
                places_.push_back(
                    {QRectF(corner, stock.cell), fitted.box.translated(corner), fitted.turned, {}});
            }
        }
    }
}

} // namespace cli
