#pragma once

#include "label/render/drawn_label.h"
#include "label/sheet/sheet_request.h"

#include <QIODevice>
#include <QString>

#include <optional>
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
    // Positions are free places of the first sheet (not before `first`, not skipped), each
    // once, in any order.
    std::vector<std::pair<int, DrawnLabel>> composed;
    int onlyPage = 0; // from 1: only that page of the run, printed again; 0 for every page
    QString title;    // the PDF's and the job's title
};

// How many pages the whole run takes, whatever `onlyPage` chooses among them (a composed
// sheet is one); 0 when the document cannot be laid out.
int documentPages(const SheetDocument& document);

// Why the document cannot be drawn, in Japanese with what to do; nothing when it can.
std::optional<QString> documentProblem(const SheetDocument& document);

// Draws the document as a PDF into `sink` through the sheet writer, as the renderer draws its
// sheets: the same pages for the same stock, used places and copies. `onlyPage` draws that
// page alone: the first keeps its used places, a later one is whole. False when the sink
// refused bytes. Throws platform::Failure when documentProblem() has something to say.
bool writeSheetDocument(const SheetDocument& document, QIODevice& sink);

// Writes the document as a PDF to `path`, replacing a file there only once it is whole.
// Throws platform::Failure with a Japanese description of what failed and what to do.
void saveSheetDocument(const SheetDocument& document, const QString& path);

} // namespace label
