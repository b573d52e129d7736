/*
 * Writes the messages of a run of rows and keeps them from colliding with the progress display.
 * Errors and warnings meet in writeRowLine, which clears the display before handing over the line;
 * errors pass even when quiet.
 */
#include "label/batch/row_report.h"

#include <QCoreApplication>

namespace label::batch {

QString warningLine(const QString& message) {
    return QCoreApplication::translate("RowReport", "warning: %1").arg(message);
}

RowReport::RowReport(QString shownName, bool quiet, WriteLine writeLine, ProgressView* progress)
    : shownName_(std::move(shownName)), quiet_(quiet), writeLine_(std::move(writeLine)) {
    // Left null otherwise, which the later methods test instead of asking about quiet again.
    if (!quiet_ && progress != nullptr) {
        progress_ = progress;
        progress_->start();
    }
}

RowReport::~RowReport() {
    end();
}

void RowReport::writeRowLine(const RowError& row, const QString& text) {
    if (progress_ != nullptr) {
        progress_->interrupt();
    }
    writeLine_(QStringLiteral("%1:%2: %3").arg(shownName_).arg(row.line).arg(text));
}

void RowReport::failed(const RowError& row) {
    writeRowLine(row, row.message);
}

void RowReport::warned(const RowError& row) {
    if (!quiet_) {
        writeRowLine(row, warningLine(row.message));
    }
}

void RowReport::progress(const BatchProgress& progress) {
    if (progress_ != nullptr) {
        progress_->show(progress);
    }
}

void RowReport::end() {
    if (progress_ != nullptr) {
        // Forgetting the view makes a second call harmless, so the destructor can follow an
        // explicit end().
        progress_->interrupt();
        progress_ = nullptr;
    }
}

} // namespace label::batch
