#pragma once

#include "label/batch/csv_schema.h"
#include "label/batch/label_order.h"
#include "label/batch/row_report.h"
#include "label/sheet/sheet_request.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace label::jobs {

// One run that lays labels out on sheets: the rows of a CSV file, or the one label of the
// command line.
struct SheetJob {
    label::SheetRequest request;
    QString output; // "-" for the standard output
    batch::OutputRules rules;
    std::optional<QString> csv;
    batch::LabelOrder single; // when there is no CSV
    bool quiet = false;       // no progress, warnings or summary
    batch::CsvReading reading{};
    batch::ProgressView* progress = nullptr; // where the rows' progress shows, if anywhere
};

struct SheetReport {
    QString failure; // why no PDF was written; empty when one was
    QString summary; // where the PDF went, labels and pages; empty without one
    bool allWritten = false;
};

// Reads the rows and writes the PDF; each row's problem and warning goes through `writeLine` as it
// is found. A usage error is the message alone.
std::variant<SheetReport, QString> runSheets(const SheetJob& job,
                                             const batch::RowReport::WriteLine& writeLine);

} // namespace label::jobs
