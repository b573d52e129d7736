#pragma once

#include "batch.h"
#include "print_options.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace cli {

// One row of the labels to print: what to draw, or why its row cannot be drawn.
using SheetEntry = BatchRow;

// Hands out the rows in order, nothing once they are all given.
using SheetSource = std::function<std::optional<SheetEntry>()>;

struct SheetOutcome {
    int labels = 0;
    int sheets = 0;
    int nextPlace = 1;            // the last sheet's first free place, from 1
    std::vector<RowError> errors; // by line; each row's place was left empty
    QString failure;              // why no PDF was written, when none was
};

// Lays every row out on sheets in the order given and writes one PDF to `path`, or to the
// standard output for "-". A row that cannot be drawn leaves its place empty, so that every
// other label keeps the place its row gives it, and the rest is still written. With no label
// to draw nothing is written. `progress` hears the rows done so far with a total of 0, the
// number of rows not being known before the end, and once more at the end with both equal.
// The rows are read as they are laid out; only the PDF being made is held.
SheetOutcome writeSheets(const SheetSource& rows, const SheetRequest& request, const QString& path,
                         bool replace, const QString& title, const ProgressReport& progress);

} // namespace cli
