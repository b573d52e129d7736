#pragma once

#include "label/sheet/sheet_layout.h"
#include "label/sheet/sheet_request.h"
#include "label/stock/stock_template.h"

#include <QMarginsF>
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

// As many labels as fit the geometry's sheet inside its margins and gap, in one grid; the grid
// holds no cell when not one fits (requestProblem() says so).
SheetRequest sheetOfGeometry(const SheetGeometry& geometry);

// A page the size of one label and its margins: roll paper, one label a page, with the
// picture's black corners. The page is rounded up to a hundredth of a millimetre, the step of
// a custom paper size, so that the page and the paper a print server is asked for are one
// size and the label fits it.
SheetRequest labelPages(const QMarginsF& margins = {}, double labelWidth = naturalWidthMm);

} // namespace label
