#pragma once

#include "label/batch/input_stop.h"
#include "label/batch/row_report.h"
#include "label/batch/row_source.h"
#include "label/sheet/sheet_request.h"

#include "label/sheet/sheet_writer.h"

#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace label::jobs {

// One row of the labels to print: what to draw, or why its row cannot be drawn.
using SheetEntry = batch::BatchRow;

// Hands out the rows in order, nothing once they are all given.
using SheetSource = std::function<std::optional<SheetEntry>()>;

struct SheetOutcome {
    qint64 labels = 0;
    qint64 sheets = 0;
    qint64 failed = 0;       // rows whose places were left empty, each told to the report
    label::SheetPlace next;  // where a run that goes on with the last page starts
    bool sinkFailed = false; // the PDF could not be written whole where it went
    QString failure;         // why no PDF was written, when none was
};

// Lays every row out on sheets in the order given into one PDF in `pdf`, as writeSheets() does
// without writing it anywhere; with no label to draw the outcome's failure says so.
SheetOutcome layOutSheets(const SheetSource& rows, const label::SheetRequest& request,
                          const batch::OutputRules& rules, const QString& title,
                          batch::RowReport& report,
                          const std::function<batch::BatchProgress(qint64)>& read, QByteArray& pdf);

// The same into `sink`, page by page as the PDF is written (only its end is held back);
// sinkFailed says whether the sink refused bytes, after which the rest is neither laid out nor
// read: `stop`, when the rows are read through it, is stopped then, and whenever the laying out
// ends. A PDF that reaches `byteLimit` is cut short and the outcome's failure says so.
SheetOutcome layOutSheets(const SheetSource& rows, const label::SheetRequest& request,
                          const batch::OutputRules& rules, const QString& title,
                          batch::RowReport& report,
                          const std::function<batch::BatchProgress(qint64)>& read, QIODevice& sink,
                          qint64 byteLimit = label::SheetWriter::maxBytes,
                          const batch::InputStop* stop = nullptr);

// Lays every row out on sheets in the order given and writes one PDF to `path`, or to the
// standard output for "-". A row that cannot be drawn, or under strict rules one whose text
// runs off its room, leaves its place empty, so that every other label keeps the place its row
// gives it, and the rest is still written; the report hears of it at once. With no label to draw
// nothing is written. The report's progress hears where `read` says the rows done so far have got
// to, and once more at the end with the total. The rows are read as they are laid out; only the
// PDF being made is held.
// A PDF that cannot be written on ends the reading at once, through `stop` as layOutSheets()
// says.
SheetOutcome writeSheets(const SheetSource& rows, const label::SheetRequest& request,
                         const QString& path, const batch::OutputRules& rules, const QString& title,
                         batch::RowReport& report,
                         const std::function<batch::BatchProgress(qint64)>& read,
                         const batch::InputStop* stop = nullptr);

// Why a PDF was left unfinished at the writer's size limit, after `rows` rows.
QString pdfFullMessage(qint64 bytes, qint64 rows);

} // namespace label::jobs
