#pragma once

#include "csv.h"
#include "csv_schema.h"
#include "label_order.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// Where the rows of every output come from: a CSV file or standard input, opened one way for
// bitmaps and sheets alike, so that both name it, estimate it and report on it the same.
namespace cli {

struct RowError {
    qint64 line = 0;
    QString message;
};

// One row of a CSV file: what to draw, or why its row cannot be drawn.
using BatchRow = std::variant<LabelOrder, RowError>;

// The rows of a CSV file in the file's order, read one at a time as they are asked for.
struct BatchRows {
    // The next row, nothing once they are all given. Input that cannot be read on ends the
    // rows with one error saying why.
    std::function<std::optional<BatchRow>()> next;
    // How much of the input has been read, for progress.
    std::function<qint64()> bytesRead;
};

// Reads the header row, which names the columns: a column left out takes what the command
// line would (the editor's default text, background 0); output must be there unless it is
// ignored. The message, when the header cannot be used, says why.
std::variant<BatchRows, QString> readRows(CsvReader::Source input, OutputColumn output);

// A CSV file opened for reading: a path, or "-" for standard input.
struct CsvInput {
    std::unique_ptr<QFile> file;
    QString shownName; // in messages: the path as given, or "(standard input)"
    qint64 size = -1;  // its length when known, for the progress estimate
    bool standardInput = false;

    CsvReader::Source source() const;
};

// The file opened, or the message of a usage error saying why it could not be.
std::variant<CsvInput, QString> openCsv(const QString& path);

// The rows a file holds, estimated from the rows read so far and how much of the file they
// took; 0 when that cannot be told (no size, nothing read yet).
qint64 estimatedRows(qint64 rows, qint64 size, qint64 bytesRead);

} // namespace cli
