// A program on the batch and sheet-run libraries alone, linked with every library they bring,
// so that its DT_NEEDED entries show what reading rows and laying them out on sheets needs. It
// writes one sheet of the one label of the command line to the standard output.
#include "label/jobs/sheet_command.h"

#include <QGuiApplication>

#include <cstdio>
#include <variant>

int main(int argc, char** argv) {
    const QGuiApplication app(argc, argv);
    label::jobs::SheetJob job;
    job.request.layouts = {
        {1, 1, {10, 10}, {80, 20}, {label::naturalWidthMm, label::naturalHeightMm}}};
    job.output = QStringLiteral("-");
    job.quiet = true;
    const auto said = label::jobs::runSheets(
        job, [](const QString& line) { std::fputs(qPrintable(line + u'\n'), stderr); });
    const auto* report = std::get_if<label::jobs::SheetReport>(&said);
    return report != nullptr && report->allWritten ? 0 : 1;
}
