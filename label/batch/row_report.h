#pragma once

#include "label/batch/batch_progress.h"
#include "label/batch/row_source.h"

#include <QString>

#include <functional>

namespace label::batch {

// A warning as the program words it.
QString warningLine(const QString& message);

// What a run of rows says while it goes, the same whatever the rows become (bitmaps or a
// sheet): each row's error as soon as it is known, named by the input and line; its warnings
// and its progress, on `progress` when there is one, only when the run is not quiet. Lines go
// through `writeLine`.
class RowReport {
public:
    using WriteLine = std::function<void(const QString& line)>;
    RowReport(QString shownName, bool quiet, WriteLine writeLine, ProgressView* progress);
    ~RowReport();
    RowReport(const RowReport&) = delete;
    RowReport& operator=(const RowReport&) = delete;

    bool quiet() const { return quiet_; }
    void failed(const RowError& row);
    void warned(const RowError& row);
    void progress(const BatchProgress& progress);
    // Takes the progress off the line for good, so that the summary and later messages start
    // clean.
    void end();

private:
    void writeRowLine(const RowError& row, const QString& text);

    QString shownName_;
    bool quiet_;
    WriteLine writeLine_;
    ProgressView* progress_ = nullptr; // none once ended, or when quiet
};

} // namespace label::batch
