#include "label/sheet/stock_sheets.h"

namespace label {

// Placeholders: the real requests come with the move out of the renderer's options.
SheetRequest sheetOfStock(const stock::StockTemplate& /*stock*/) {
    return {};
}

SheetRequest sheetOfPaper(QSizeF /*paper*/) {
    return {};
}

SheetRequest labelPages() {
    return {};
}

} // namespace label
