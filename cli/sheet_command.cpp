/*
 * Takes one sheet job from its input to the report of how it went. The rows, whether from a CSV
 * file, from standard input or just the single label, are put behind one function that writeSheets
 * calls until it gives nothing. A second function turns the rows done into an estimated total for
 * the bar. The caller gets a bare message when the CSV cannot be opened or its header used, before
 * any sheet is begun, and otherwise a report that lists the failed rows first and the failure of
 * the whole run last.
 */
#include "sheet_command.h"

#include "batch.h"
#include "progress.h"
#include "sheet_batch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace cli {

namespace {

// For 20 labels on one page of 21 places, started at the first place and done in 1234 ms, this
// gives "out.pdf: 20 labels on 1 page, 1.2 s; next: --first 21".
QString summaryOf(const SheetOutcome& outcome, const QString& where, qint64 milliseconds) {
    const QString labels =
        outcome.labels == 1
            ? QCoreApplication::translate("SheetCommand", "1 label")
            : QCoreApplication::translate("SheetCommand", "%1 labels").arg(outcome.labels);
    const QString pages =
        outcome.sheets == 1
            ? QCoreApplication::translate("SheetCommand", "1 page")
            : QCoreApplication::translate("SheetCommand", "%1 pages").arg(outcome.sheets);
    QString summary =
        QCoreApplication::translate("SheetCommand", "%1: %2 on %3").arg(where, labels, pages);
    if (!outcome.errors.empty()) {
        summary += QCoreApplication::translate("SheetCommand",
                                               "; %1 rows failed and their places were left empty")
                       .arg(outcome.errors.size());
    }
    summary += QCoreApplication::translate("SheetCommand", ", %1 s")
                   .arg(QString::number(static_cast<double>(milliseconds) / 1000.0, 'f', 1));
    // So that the next run can go on where this one left the last sheet.
    summary +=
        QCoreApplication::translate("SheetCommand", "; next: --first %1").arg(outcome.nextPlace);
    return summary;
}

} // namespace

std::variant<SheetReport, QString> runSheets(const SheetJob& job) {
    const bool toStandardOutput = job.output == u"-";
    // A relative output is resolved against the job's base folder, not the process's current one.
    // "-" is kept as it is, since resolving it would make it a path and no longer mean standard
    // output.
    const QString path = toStandardOutput
                             ? job.output
                             : QDir::cleanPath(job.rules.base.absoluteFilePath(job.output));
    // Only the last suffix is dropped: "may.labels.pdf" gives "may.labels". A CSV file's own name
    // replaces this title further down; standard input has no name to give and leaves it.
    QString title = QFileInfo(path).completeBaseName();
    SheetSource rows;
    // The rows there will be, estimated from how much of the file they took so far.
    std::function<qint64(qint64)> total = [](qint64) { return 1; };
    // Lives until the function returns because the reader works on its descriptor: the rows are
    // still being read while writeSheets runs.
    QFile csv;
    const bool fromStandardInput = job.csv == u"-";
    const QString shownName = fromStandardInput
                                  ? QCoreApplication::translate("Options", "(standard input)")
                                  : job.csv.value_or(QString());
    if (job.csv) {
        // The comma sets the file name before the open, so that both fit the one expression.
        const bool opened = fromStandardInput
                                ? csv.open(stdin, QIODevice::ReadOnly)
                                : (csv.setFileName(*job.csv), csv.open(QIODevice::ReadOnly));
        if (!opened) {
            return QCoreApplication::translate(
                       "Options",
                       "cannot open the CSV file '%1' (%2); check its name and permissions")
                .arg(*job.csv, csv.errorString());
        }
        std::variant<BatchRows, QString> read =
            readRows(readDescriptor(csv.handle()), OutputColumn::Ignored);
        if (const auto* problem = std::get_if<QString>(&read)) {
            return QStringLiteral("%1: %2").arg(shownName, *problem);
        }
        const BatchRows batch = std::get<BatchRows>(std::move(read));
        rows = batch.next;
        // A pipe has no length to ask for; -1 makes the estimate below answer 0, for not known.
        const qint64 size = csv.isSequential() ? -1 : csv.size();
        // With 1000 rows done after 50,000 of 200,000 bytes the estimate is 1000 * 200,000 /
        // 50,000 = 4000 rows. The product is taken in doubles so that it cannot overflow, and the
        // result is never below the rows already done.
        total = [size, bytesRead = batch.bytesRead](qint64 done) {
            const qint64 taken = bytesRead();
            return size <= 0 || taken <= 0
                       ? qint64{0}
                       : std::max(done, static_cast<qint64>(static_cast<double>(done) *
                                                            static_cast<double>(size) /
                                                            static_cast<double>(taken)));
        };
        if (!fromStandardInput) {
            title = QFileInfo(*job.csv).completeBaseName();
        }
    } else {
        // Gives the label once and nothing afterwards; the lambda is mutable because it empties
        // its own copy to remember that.
        rows = [one = std::optional<LabelOrder>(job.single)]() mutable {
            std::optional<SheetEntry> row;
            if (one) {
                row = *one;
                one.reset();
            }
            return row;
        };
    }

    SheetOutcome outcome;
    QElapsedTimer clock;
    clock.start();
    {
        // The block ends the bar's life before the report is put together.
        ProgressBar bar(stderr);
        outcome = writeSheets(rows, job.request, path, job.rules.replace, title,
                              [&bar, &total](qint64 done, qint64 all) {
                                  // A total of 0 means the number of rows is not known yet, so the
                                  // estimate stands in for it; a real total is shown as it is.
                                  bar.show(done, all > 0 ? all : total(done));
                              });
    }
    SheetReport report;
    for (const RowError& error : outcome.errors) {
        report.problems.push_back(
            QStringLiteral("%1:%2: %3").arg(shownName).arg(error.line).arg(error.message));
    }
    // Without a PDF the summary stays empty and allWritten false, but the rows that failed are
    // still listed.
    if (!outcome.failure.isEmpty()) {
        report.problems.push_back(outcome.failure);
        return report;
    }
    report.summary = summaryOf(
        outcome, toStandardOutput ? QCoreApplication::translate("Order", "standard output") : path,
        clock.elapsed());
    report.allWritten = outcome.errors.empty();
    return report;
}

} // namespace cli
