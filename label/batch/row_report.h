#pragma once

#include "label/batch/progress.h"
#include "label/batch/row_source.h"

#include <QString>

#include <functional>
#include <optional>

namespace label::batch {

// A warning as the program words it.
QString warningLine(const QString& message);

// What a run of rows says while it goes, the same whatever the rows become (bitmaps or a
// sheet): each row's error as soon as it is known, named by the input and line; its warnings
// and a progress bar only when the run is not quiet. Lines go through `writeLine`.
class RowReport {
public:
    using WriteLine = std::function<void(const QString& line)>;
    RowReport(QString shownName, bool quiet, WriteLine writeLine);

    bool quiet() const { return quiet_; }
    void failed(const RowError& row);
    void warned(const RowError& row);
    void progress(const BatchProgress& progress);
    // Takes the bar off the line, so that the summary and later messages start clean.
    void end();

private:
    void writeRowLine(const RowError& row, const QString& text);

    QString shownName_;
    bool quiet_;
    WriteLine writeLine_;
    std::optional<ProgressBar> bar_;
};

} // namespace label::batch
