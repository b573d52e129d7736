#include "sheet_batch.h"

#include "output_file.h"
#include "room_messages.h"

#include <canvas.h>
#include <failure.h>
#include <sheet_writer.h>
#include <text_room.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace cli {

namespace {

constexpr int reportEvery = 256;

// Under strict rules a text off its room fails its row; `canvas` is there only then. Without
// them a sheet measures nothing: measuring every label's texts would cost a third of the run,
// for a warning only.
std::optional<QString> roomProblem(std::optional<platform::Canvas>& canvas,
                                   const LabelOrder& order) {
    if (!canvas) {
        return std::nullopt;
    }
    const std::vector<label::Overrun> found = label::overruns(*canvas, order.texts);
    if (found.empty()) {
        return std::nullopt;
    }
    return QCoreApplication::translate("Order", "%1 (with --strict this label was not written)")
        .arg(describeOverruns(found).join(QStringLiteral("; ")));
}

} // namespace

SheetOutcome layOutSheets(const SheetSource& rows, const label::SheetRequest& request,
                          const OutputRules& rules, const QString& title, RowReport& report,
                          const std::function<BatchProgress(qint64)>& read, QByteArray& pdf) {
    SheetOutcome outcome;
    label::SheetWriter writer(request, title);
    // Measures the texts against their rooms, on the label's own size: a canvas without a
    // picture has no pixels to measure on.
    std::optional<platform::Canvas> canvas;
    if (rules.strict) {
        canvas.emplace();
        canvas->setPicture(canvasBackground(0));
    }
    const auto fail = [&](const RowError& error) {
        report.failed(error);
        ++outcome.failed;
        writer.skip();
    };
    qint64 done = 0;
    while (const std::optional<SheetEntry> row = rows()) {
        if (const auto* error = std::get_if<RowError>(&*row)) {
            fail(*error);
        } else {
            const auto& order = std::get<LabelOrder>(*row);
            const std::variant<int, QString> background = checkDrawing(order);
            if (const auto* problem = std::get_if<QString>(&background)) {
                fail({order.line, *problem});
            } else if (std::optional<QString> room = roomProblem(canvas, order)) {
                fail({order.line, *room});
            } else {
                writer.add(std::get<int>(background), order.texts);
            }
        }
        if (++done % reportEvery == 0) {
            report.progress(read(done));
        }
    }
    BatchProgress end = read(done);
    end.total = done;
    report.progress(end);
    outcome.labels = writer.labels();
    outcome.sheets = writer.labels() == 0 ? 0 : writer.sheets();
    pdf = writer.finish();
    if (outcome.labels == 0) {
        outcome.failure = QCoreApplication::translate(
            "SheetBatch", "there is no label to print, so no PDF was written");
    }
    return outcome;
}

SheetOutcome writeSheets(const SheetSource& rows, const label::SheetRequest& request,
                         const QString& path, const OutputRules& rules, const QString& title,
                         RowReport& report, const std::function<BatchProgress(qint64)>& read) {
    const bool toStandardOutput = path == u"-";
    // Before the drawing, not after it: a refusal should not cost the whole batch.
    if (!toStandardOutput && !rules.replace && QFileInfo::exists(path)) {
        SheetOutcome refused;
        refused.failure = alreadyThere(path);
        return refused;
    }
    QByteArray bytes;
    SheetOutcome outcome = layOutSheets(rows, request, rules, title, report, read, bytes);
    if (!outcome.failure.isEmpty()) {
        return outcome;
    }
    if (toStandardOutput) {
        try {
            writeToStandardOutput(bytes);
        } catch (const platform::Failure& failure) {
            outcome.failure = failure.description();
        }
        return outcome;
    }
    // One file, as one label: its folder is opened before it is written, and the file reaches
    // the disk before its name appears.
    FolderSync durable({QFileInfo(path).path()}, FolderSync::Scope::Folder);
    try {
        writeAtomically(bytes, path, rules.replace, Flush::Now);
    } catch (const platform::Failure& failure) {
        outcome.failure = failure.description();
        return outcome;
    }
    const std::vector<QString> unsynced = durable.finish();
    if (!unsynced.empty()) {
        outcome.failure = unsynced.front();
    }
    return outcome;
}

} // namespace cli
