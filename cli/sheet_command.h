#pragma once

#include "label_order.h"
#include "print_options.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace cli {

// One run that lays labels out on sheets: the rows of a CSV file, or the one label of the
// command line.
struct SheetJob {
    label::SheetRequest request;
    QString output; // "-" for the standard output
    OutputRules rules;
    std::optional<QString> csv;
    LabelOrder single; // when there is no CSV
};

struct SheetReport {
    std::vector<QString> problems; // one line each: the rows that failed, then what failed
    QString summary;               // where the PDF went, labels and pages; empty without one
    bool allWritten = false;
};

// Reads the rows, writes the PDF and says how it went; a usage error is the message alone.
std::variant<SheetReport, QString> runSheets(const SheetJob& job);

} // namespace cli
