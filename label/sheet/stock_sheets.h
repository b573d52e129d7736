#pragma once

#include "label/sheet/sheet_request.h"
#include "label/stock/stock_template.h"

#include <QSizeF>

// The sheet requests a user picks by stock rather than by figures: a commercial template, a
// named paper with labels at the default margins and gap, and one label a page (roll paper).
// The renderer's options and the editor's sheet dialog both start from these.
namespace label {

// The template's page and grids, its label corners rounded as the stock's.
SheetRequest sheetOfStock(const stock::StockTemplate& stock);

// Labels at their natural size inside the default margins and gap of a page of `paper`
// millimetres, portrait.
SheetRequest sheetOfPaper(QSizeF paper);

// A page the size of one label at its natural size: roll paper, one label a page, with the
// picture's black corners.
SheetRequest labelPages();

} // namespace label
