/*
 * Turns CSV text into label files in two stages, keeping the trouble of one row from stopping the
 * others. parseBatch maps the header to columns and each later record to an order or a row error;
 * only a fault of the file as a whole ends it early. runBatch checks the orders on the calling
 * thread, then lets workers draw them, sharing an atomic counter and writing results into one slot
 * per task. Once the workers are done it gathers the slots, finishes the folder sync and sorts the
 * errors by line.
 */
#include "batch.h"

#include "csv.h"
#include "output_file.h"
#include "room_messages.h"

#include <canvas.h>
#include <failure.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <optional>

namespace cli {

namespace {

enum class Column { Background, Number, Line1, Line2, Line3, Output };

// Both the header lookup and the list of names in messages walk this array, so a column missing
// here would be refused as unknown even if the enum had it.
constexpr std::array allColumns{Column::Background, Column::Number, Column::Line1,
                                Column::Line2,      Column::Line3,  Column::Output};

QString columnName(Column column) {
    switch (column) {
    case Column::Background:
        return QStringLiteral("background");
    case Column::Output:
        return QStringLiteral("output");
    case Column::Number:
        return itemKey(label::TextItem::Number);
    case Column::Line1:
        return itemKey(label::TextItem::Line1);
    case Column::Line2:
        return itemKey(label::TextItem::Line2);
    case Column::Line3:
        return itemKey(label::TextItem::Line3);
    }
    return {};
}

// The whole name must match, but case does not matter: "OUTPUT" finds Output. Spaces around it are
// trimmed by parseHeader beforehand.
std::optional<Column> columnNamed(const QString& name) {
    for (Column column : allColumns) {
        if (name.compare(columnName(column), Qt::CaseInsensitive) == 0) {
            return column;
        }
    }
    return std::nullopt;
}

QString knownColumns() {
    QStringList names;
    for (Column column : allColumns) {
        names << columnName(column);
    }
    return names.join(u',');
}

using Header = std::vector<std::pair<Column, qsizetype>>; // column and its field index

// The pairs follow the file's order, not the enum's: "output,background" gives Output with 0 and
// Background with 1. A comma at the end of the header makes an empty name, which is refused like
// any unknown one.
std::variant<Header, QString> parseHeader(const CsvRecord& record, OutputColumn output) {
    if (!record.error.isEmpty()) {
        return QCoreApplication::translate("Batch", "cannot read line 1, the header: %1")
            .arg(record.error);
    }
    Header header;
    for (qsizetype i = 0; i < record.fields.size(); ++i) {
        const QString name = record.fields[i].trimmed();
        const std::optional<Column> column = columnNamed(name);
        if (!column) {
            return QCoreApplication::translate(
                       "Batch", "'%1' in the header is not a column name; the names are %2")
                .arg(name, knownColumns());
        }
        if (std::any_of(header.begin(), header.end(),
                        [&](const auto& known) { return known.first == *column; })) {
            return QCoreApplication::translate(
                       "Batch", "'%1' appears twice in the header; name each column once")
                .arg(name);
        }
        header.emplace_back(*column, i);
    }
    // With Ignored, an output column is still accepted and its values still reach the orders; only
    // its absence stops being an error.
    if (output == OutputColumn::Required &&
        std::none_of(header.begin(), header.end(),
                     [](const auto& known) { return known.first == Column::Output; })) {
        return QCoreApplication::translate("Batch",
                                           "the header has no output column; add an output column "
                                           "naming the file to write");
    }
    return header;
}

// An empty field is assigned like any other and replaces the default with an empty text; a default
// survives only when the header lacks the column.
void assign(LabelOrder& order, Column column, const QString& value) {
    switch (column) {
    case Column::Background:
        order.background = value;
        return;
    case Column::Output:
        order.output = value;
        return;
    case Column::Number:
        label::textOf(order.texts, label::TextItem::Number) = value;
        return;
    case Column::Line1:
        label::textOf(order.texts, label::TextItem::Line1) = value;
        return;
    case Column::Line2:
        label::textOf(order.texts, label::TextItem::Line2) = value;
        return;
    case Column::Line3:
        label::textOf(order.texts, label::TextItem::Line3) = value;
        return;
    }
}

std::variant<LabelOrder, QString> orderFrom(const CsvRecord& record, const Header& header) {
    if (!record.error.isEmpty()) {
        return record.error;
    }
    // Equal counts are what keep the indexes taken from the header within this row's fields. Under
    // a header of three columns, "a,b" is refused rather than filled up.
    if (record.fields.size() != static_cast<qsizetype>(header.size())) {
        return QCoreApplication::translate(
                   "Batch", "the row has %1 fields; give it %2, as many as the header")
            .arg(record.fields.size())
            .arg(header.size());
    }
    LabelOrder order;
    order.line = record.line;
    for (const auto& [column, index] : header) {
        assign(order, column, record.fields[index]);
    }
    return order;
}

// The line travels with the label because positions in the task list stop matching rows once some
// are refused.
struct Task {
    int line = 0;
    CheckedLabel label;
};

struct Outcome {
    QString failure; // empty when the label was written
    std::vector<label::Overrun> overruns;
};

// Each thread draws on a canvas of its own; the backgrounds are shared read-only.
void makeLabels(const std::vector<Task>& tasks, const Backgrounds& backgrounds,
                const OutputRules& rules, std::vector<Outcome>& outcomes,
                std::atomic<std::size_t>& next, std::atomic<int>& done) {
    // Made once per worker and reused for all the labels it takes.
    platform::Canvas canvas;
    // Each next++ hands out an index once, so no two workers share a task: two workers take 0 and
    // 1, and the first to finish takes 2. An index past the end stops the worker.
    for (std::size_t i = next++; i < tasks.size(); i = next++) {
        // Failures are caught per task, so the worker goes on to the next one. Slot i belongs to
        // the worker that drew i, so writing it needs no lock.
        try {
            outcomes[i].overruns =
                make(tasks[i].label, backgrounds[tasks[i].label.background], canvas, rules);
        } catch (const platform::Failure& failure) {
            outcomes[i].failure = failure.description();
        } catch (const std::exception& e) {
            outcomes[i].failure = QString::fromLocal8Bit(e.what());
        }
        // Failed labels count too, so that done reaches the total.
        ++done;
    }
}

} // namespace

std::variant<BatchFile, QString> parseBatch(const QByteArray& contents, OutputColumn output) {
    QStringDecoder decode(QStringDecoder::Utf8);
    // Decoding happens as the result is converted to a QString, so hasError() can be asked only
    // after this line.
    const QString text = decode(contents);
    if (decode.hasError()) {
        return QCoreApplication::translate(
            "Batch", "parts of the file are not UTF-8; save it again as UTF-8");
    }
    const std::vector<CsvRecord> records = parseCsv(text);
    if (records.empty()) {
        return QCoreApplication::translate("Batch",
                                           "the file has no header row; write column names such as "
                                           "%1 on line 1")
            .arg(knownColumns());
    }
    const std::variant<Header, QString> header = parseHeader(records.front(), output);
    if (const auto* problem = std::get_if<QString>(&header)) {
        return *problem;
    }
    BatchFile file;
    // A bad row is noted with its line and reading goes on, so one run can report all of them.
    for (auto record = records.begin() + 1; record != records.end(); ++record) {
        std::variant<LabelOrder, QString> order = orderFrom(*record, std::get<Header>(header));
        if (auto* problem = std::get_if<QString>(&order)) {
            file.unreadable.push_back({record->line, std::move(*problem)});
        } else {
            file.orders.push_back(std::move(std::get<LabelOrder>(order)));
        }
    }
    return file;
}

BatchResult runBatch(const BatchFile& file, const OutputRules& rules, int jobs,
                     const ProgressReport& progress) {
    BatchResult result;
    // Rows that could not be read share one list with those refused or failed later; the sort at
    // the end puts them in line order.
    result.errors = file.unreadable;
    std::vector<Task> tasks;
    QHash<QString, int> lineOfPath;
    for (const LabelOrder& order : file.orders) {
        std::variant<CheckedLabel, QString> checked = check(order, rules);
        if (auto* problem = std::get_if<QString>(&checked)) {
            result.errors.push_back({order.line, std::move(*problem)});
            continue;
        }
        CheckedLabel& label = std::get<CheckedLabel>(checked);
        const auto earlier = lineOfPath.constFind(label.path);
        if (earlier != lineOfPath.constEnd()) {
            result.errors.push_back(
                {order.line,
                 QCoreApplication::translate(
                     "Batch", "the output '%1' is the same as on line %2; give it another name")
                     .arg(label.path)
                     .arg(*earlier)});
            continue;
        }
        // The path has to be copied into the map before the label is moved into the task on the
        // next line.
        lineOfPath.insert(label.path, order.line);
        tasks.push_back({order.line, std::move(label)});
    }

    // The set drops repeats while the vector keeps the folders in the order first met.
    QSet<QString> seenFolders;
    std::vector<QString> folders;
    for (const Task& task : tasks) {
        const QString folder = QFileInfo(task.label.path).path();
        if (!seenFolders.contains(folder)) {
            seenFolders.insert(folder);
            folders.push_back(folder);
        }
    }
    FolderSync durable(folders, FolderSync::Scope::Filesystem);

    const Backgrounds backgrounds;
    // Sized before the workers start and not resized after, so their references to separate slots
    // stay valid.
    std::vector<Outcome> outcomes(tasks.size());
    std::atomic<std::size_t> next = 0;
    std::atomic<int> done = 0;
    const int total = static_cast<int>(tasks.size());
    {
        // The block ends the pool while the locals its workers refer to still exist.
        QThreadPool pool;
        // Asking for 8 jobs with 3 labels gives 3 threads, and 0 jobs gives 1. The inner max keeps
        // the upper bound from falling below 1 when there are no labels, which std::clamp does not
        // allow; the one worker then finds nothing to do.
        const int threads = std::clamp(jobs, 1, std::max(total, 1));
        pool.setMaxThreadCount(threads);
        for (int t = 0; t < threads; ++t) {
            pool.start([&] { makeLabels(tasks, backgrounds, rules, outcomes, next, done); });
        }
        constexpr int reportEveryMs = 100;
        // waitForDone returns false when the 100 ms run out with work left, which paces the
        // reports. A batch that finishes sooner gets only the final report below.
        while (!pool.waitForDone(reportEveryMs)) {
            progress(done, total);
        }
    }
    progress(done, total);

    // Tasks keep the order of the rows however the threads finished, so the warnings need no sort.
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (outcomes[i].failure.isEmpty()) {
            ++result.written;
            for (QString& warning : describeOverruns(outcomes[i].overruns)) {
                result.warnings.push_back({tasks[i].line, std::move(warning)});
            }
        } else {
            result.errors.push_back({tasks[i].line, outcomes[i].failure});
        }
    }
    // Must follow the wait for the pool, when no worker can still be writing a label.
    result.unsynced = durable.finish();
    // Being stable, the sort leaves errors with the same line in the order they were gathered.
    std::stable_sort(result.errors.begin(), result.errors.end(),
                     [](const RowError& a, const RowError& b) { return a.line < b.line; });
    return result;
}

} // namespace cli
