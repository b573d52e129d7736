/*
 * Turns one sheet job into one PDF and a line of summary. The output path is settled first, then
 * the input, a CSV file or the single order, is reduced to the same kind of row source, which
 * writeSheets() draws from. Input that cannot be opened or read comes back as a bare message; a
 * folder or writing problem comes back as a report with its failure set. Failed rows do not stop
 * the PDF: they are counted in the summary and clear the all-written mark.
 */
#include "label/jobs/sheet_command.h"

#include "label/batch/output_path.h"
#include "label/batch/row_source.h"
#include "label/jobs/sheet_batch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace label::jobs {

namespace {

// The skipped places still ahead of the next free one, as --skip takes them: the next run on
// the same sheet has to step over them too.
QString skippedAhead(const SheetOutcome& outcome, const label::SheetRequest& request) {
    // Skipped places belong to the first sheet, so once the next free place is on a later one
    // nothing is carried on. Cells count from 0 and places from 1: with places 3 and 8 skipped and
    // next.cell 4, the next run starts at place 5 and only " --skip 8" is added.
    QStringList ahead;
    if (outcome.next.page == 0) {
        for (const int place : request.skipped) {
            if (place > outcome.next.cell + 1) {
                ahead << QString::number(place);
            }
        }
    }
    return ahead.isEmpty() ? QString() : QStringLiteral(" --skip ") + ahead.join(u',');
}

QString summaryOf(const SheetOutcome& outcome, const label::SheetRequest& request,
                  const QString& where, qint64 milliseconds) {
    const QString labels =
        outcome.labels == 1
            ? QCoreApplication::translate("SheetCommand", "1 label")
            : QCoreApplication::translate("SheetCommand", "%1 labels").arg(outcome.labels);
    const QString pages =
        outcome.sheets == 1
            ? QCoreApplication::translate("SheetCommand", "1 page")
            : QCoreApplication::translate("SheetCommand", "%1 pages").arg(outcome.sheets);
    // All three values go in with one arg() call, which does not look for markers in what it has
    // inserted, so a path containing "%2" stays as it is. The later parts are filled in before
    // they are appended, for the same reason.
    QString summary =
        QCoreApplication::translate("SheetCommand", "%1: %2 on %3").arg(where, labels, pages);
    if (outcome.failed > 0) {
        summary += QCoreApplication::translate("SheetCommand",
                                               "; %1 rows failed and their places were left empty")
                       .arg(outcome.failed);
    }
    summary += QCoreApplication::translate("SheetCommand", ", %1 s")
                   .arg(QString::number(static_cast<double>(milliseconds) / 1000.0, 'f', 1));
    // So that the next run can go on where this one left the last sheet.
    summary += QCoreApplication::translate("SheetCommand", "; next: --first %1")
                   .arg(outcome.next.cell + 1) +
               skippedAhead(outcome, request);
    return summary;
}

} // namespace

std::variant<SheetReport, QString> runSheets(const SheetJob& job,
                                             const batch::RowReport::WriteLine& writeLine) {
    // For "-" the name is kept as it is, and no folder is resolved or prepared.
    const bool toStandardOutput = job.output == u"-";
    const QString path = toStandardOutput
                             ? job.output
                             : QDir::cleanPath(job.rules.base.absoluteFilePath(job.output));
    if (!toStandardOutput) {
        // Done before the input is opened, so an unusable output folder ends the run without a row
        // being read.
        if (std::optional<QString> problem =
                batch::prepareOwnFolder(QFileInfo(path).path(), job.rules.makeParents)) {
            SheetReport report;
            report.failure = *std::move(problem);
            return report;
        }
    }
    // Only the last suffix is dropped: "labels.v2.pdf" gives "labels.v2". A CSV read from a file
    // puts its own name here instead.
    QString title = QFileInfo(path).completeBaseName();
    SheetSource rows;
    // How far the input has been read when so many rows are done; the total is not guessed.
    std::function<batch::BatchProgress(qint64)> whereItIs = [](qint64 done) {
        return batch::BatchProgress{done, 0, -1, std::nullopt};
    };
    // Outlives the reading through it: a PDF that cannot be written on stops the reading.
    const batch::InputStop stop;
    // Stays empty for a single label; the report below then gets an empty input name.
    std::optional<batch::CsvInput> csv;
    batch::RowError ignoredColumns;
    if (job.csv) {
        std::variant<batch::CsvInput, QString> opened = batch::openCsv(*job.csv);
        if (const auto* problem = std::get_if<QString>(&opened)) {
            return *problem;
        }
        csv = std::get<batch::CsvInput>(std::move(opened));
        std::variant<batch::BatchRows, QString> read =
            batch::readRows(csv->source(&stop), batch::OutputColumn::Ignored, job.reading);
        if (const auto* problem = std::get_if<QString>(&read)) {
            return QStringLiteral("%1: %2").arg(csv->shownName, *problem);
        }
        const batch::BatchRows csvRows = std::get<batch::BatchRows>(std::move(read));
        rows = csvRows.next;
        ignoredColumns = csvRows.ignoredColumns;
        // Captures copies, because csvRows is gone when this branch ends while the function is
        // called during the writing.
        whereItIs = [size = csv->size, bytesRead = csvRows.bytesRead](qint64 done) {
            return batch::BatchProgress{done, bytesRead(), size, std::nullopt};
        };
        if (!csv->standardInput) {
            title = QFileInfo(*job.csv).completeBaseName();
        }
    } else {
        // The state is in the closure: the first call gives the order and empties `one`, and later
        // calls give nothing, which ends the rows.
        rows = [one = std::optional<batch::LabelOrder>(job.single)]() mutable {
            std::optional<SheetEntry> row;
            if (one) {
                row = *one;
                one.reset();
            }
            return row;
        };
    }

    QElapsedTimer clock;
    clock.start();
    batch::RowReport report(csv ? csv->shownName : QString(), job.quiet, writeLine, job.progress);
    // Found while the CSV was being opened for reading, but told only now, since the report needs
    // the input's shown name first.
    if (!ignoredColumns.message.isEmpty()) {
        report.warned(ignoredColumns);
    }
    const SheetOutcome outcome =
        writeSheets(rows, job.request, path, job.rules, title, report, whereItIs, &stop);
    // Ends the report before the failure is looked at, so both outcomes pass through it.
    report.end();
    SheetReport result;
    if (!outcome.failure.isEmpty()) {
        result.failure = outcome.failure;
        return result;
    }
    result.summary = summaryOf(
        outcome, job.request,
        toStandardOutput ? QCoreApplication::translate("SheetCommand", "standard output") : path,
        clock.elapsed());
    result.allWritten = outcome.failed == 0;
    return result;
}

} // namespace label::jobs
