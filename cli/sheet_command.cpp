#include "sheet_command.h"

#include "batch.h"
#include "progress.h"
#include "sheet_batch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cli {

namespace {

QString summaryOf(const SheetOutcome& outcome, const QString& where) {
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
    return summary;
}

} // namespace

std::variant<SheetReport, QString> runSheets(const SheetJob& job) {
    const bool toStandardOutput = job.output == u"-";
    const QString path = toStandardOutput
                             ? job.output
                             : QDir::cleanPath(job.rules.base.absoluteFilePath(job.output));
    QString title = QFileInfo(path).completeBaseName();
    std::optional<BatchFile> file;
    SheetSource rows;
    int total = 1;
    if (job.csv) {
        QFile csv(*job.csv);
        if (!csv.open(QIODevice::ReadOnly)) {
            return QCoreApplication::translate(
                       "Options",
                       "cannot open the CSV file '%1' (%2); check its name and permissions")
                .arg(*job.csv, csv.errorString());
        }
        std::variant<BatchFile, QString> parsed = parseBatch(csv.readAll(), OutputColumn::Ignored);
        if (const auto* problem = std::get_if<QString>(&parsed)) {
            return QStringLiteral("%1: %2").arg(*job.csv, *problem);
        }
        file = std::move(std::get<BatchFile>(parsed));
        total = static_cast<int>(file->orders.size() + file->unreadable.size());
        rows = rowsOf(*file);
        title = QFileInfo(*job.csv).completeBaseName();
    } else {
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
    {
        ProgressBar bar(stderr);
        outcome = writeSheets(rows, job.request, path, job.rules.replace, title,
                              [&bar, total](int done, int) { bar.show(done, total); });
    }
    SheetReport report;
    for (const RowError& error : outcome.errors) {
        report.problems.push_back(QStringLiteral("%1:%2: %3")
                                      .arg(job.csv.value_or(QString()))
                                      .arg(error.line)
                                      .arg(error.message));
    }
    if (!outcome.failure.isEmpty()) {
        report.problems.push_back(outcome.failure);
        return report;
    }
    report.summary = summaryOf(
        outcome, toStandardOutput ? QCoreApplication::translate("Order", "standard output") : path);
    report.allWritten = outcome.errors.empty();
    return report;
}

} // namespace cli
