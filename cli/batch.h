#pragma once

#include "label_order.h"

#include <QString>

#include <functional>
#include <variant>
#include <vector>

namespace cli {

struct RowError {
    int line = 0;
    QString message;
};

struct BatchFile {
    std::vector<LabelOrder> orders;
    std::vector<RowError> unreadable; // rows that gave no order at all
};

// Whether the rows name a file each: labels laid out on sheets need none.
enum class OutputColumn { Required, Ignored };

// The orders in a CSV file whose header row names the columns. A column left out of the header
// takes what the command line would (the editor's default text, background 0); output must be
// there unless it is ignored. The message, when the file as a whole cannot be used, says why.
std::variant<BatchFile, QString> parseBatch(const QByteArray& contents,
                                            OutputColumn output = OutputColumn::Required);

struct BatchResult {
    int written = 0;
    std::vector<RowError> errors;   // by line
    std::vector<RowError> warnings; // texts off their rooms on written labels, by line
    std::vector<QString> unsynced;  // folders whose labels may not have reached the disk
};

// Called now and then on the calling thread while labels are made, and once at the end.
using ProgressReport = std::function<void(int done, int total)>;

// Checks every order, then draws and writes the good ones on `jobs` threads. A row naming the
// same file as an earlier row is refused: which of the two would win depends on timing. The
// labels are made durable together once all are written.
BatchResult runBatch(const BatchFile& file, const OutputRules& rules, int jobs,
                     const ProgressReport& progress);

} // namespace cli
