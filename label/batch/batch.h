#pragma once

#include "label/batch/batch_progress.h"
#include "label/batch/csv.h"
#include "label/batch/label_order.h"
#include "label/batch/row_source.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace label::batch {

// Now and then while labels are made, and once at the end: the rows done and how much of the
// input was read, and the row total once the input has been read to its end.
using ProgressReport = std::function<void(const BatchProgress&)>;

struct BatchResult {
    qint64 written = 0;
    qint64 failed = 0;             // rows given to rowFailed
    QString stopped;               // why the batch ended before the end of its file; empty if not
    std::vector<QString> unsynced; // folders whose labels may not have reached the disk
};

// Called on the calling thread only, but for outOfMemory, so they may write to the terminal
// freely.
struct BatchReport {
    std::function<void(const RowError&)> rowFailed;
    // Now and then while labels are made, and once at the end.
    ProgressReport progress;
    // Called at once, from whichever thread it was, when memory runs out. The toolkit's state
    // cannot be trusted after an allocation failed inside it (another thread may wait forever
    // on a lock it held), so the program ends here, with a message that needs no memory. When
    // this returns, the batch stops with BatchResult::stopped.
    std::function<void()> outOfMemory;
    // A label that was written with a text off its room; may be empty.
    std::function<void(const RowError&)> rowWarned{};
};

// The most labels drawn at once, whatever is asked: past the cores there is nothing to gain,
// and every thread holds fonts and a canvas of its own.
constexpr int maxJobs = 64;

// Makes one label per row of a CSV file whose header row names the columns, read as `reading`
// says. A column left out of the header takes what the command line would (an empty text, or
// the editor's with --editor-texts; background 0); output must be there. When the header cannot be
// used, nothing is made and the message says why.
//
// The file is read, checked and drawn as a stream, so memory does not grow with the file: one
// thread reads and checks rows into a short queue while the others draw and write them, but
// with two drawing threads each reads and checks its next row in turn and draws it itself. A row
// naming the same file as an earlier row, by any path, is refused: which of the two would win
// depends on timing. Threads that cannot be started are done without; the calling thread then does
// their work. Each output folder is opened as its first row is read, before any of its labels is
// written, and the labels are made durable together once all are written. Errors and warnings are
// reported as the rows are done, not in the file's order.
//
// `inputSize` is the file's length when known (for the share of it read), otherwise -1.
std::variant<BatchResult, QString> runBatch(CsvReader::Source input, qint64 inputSize,
                                            const CsvReading& reading, const OutputRules& rules,
                                            int jobs, const BatchReport& report);

} // namespace label::batch
