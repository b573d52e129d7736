#pragma once

#include "label/render/drawn_label.h"
#include "label/sheet/sheet_request.h"

#include <QString>

#include <utility>
#include <vector>

namespace label {

// One document of labels on stock, as the editor prints or saves it: either one label in
// `request.copies` places, or a composed sheet of different labels, each at its own place.
struct SheetDocument {
    // The stock's page and grids; `first` and `skipped` are the places of the first sheet that
    // are already used, `corners` whether the picture's black corners are printed.
    SheetRequest request;
    DrawnLabel label; // printed `request.copies` times, unless `composed` holds labels
    // A composed sheet: each label with its position on the first page (from 1, in the order
    // labels fill the places), one copy each; printed instead of `label` when not empty.
    std::vector<std::pair<int, DrawnLabel>> composed;
    int onlyPage = 0; // from 1: only that page of the run, printed again; 0 for every page
    QString title;    // the PDF's and the job's title
};

// How many pages the document takes; 0 when the request cannot be laid out.
int documentPages(const SheetDocument& document);

// Writes the document as a PDF to `path`, replacing a file there only once it is whole.
// Throws platform::Failure with a Japanese description of what failed and what to do.
void saveSheetDocument(const SheetDocument& document, const QString& path);

} // namespace label
