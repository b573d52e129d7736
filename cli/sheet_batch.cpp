#include "sheet_batch.h"

#include "output_file.h"
#include "room_messages.h"

#include <canvas.h>
#include <failure.h>
#include <sheet_writer.h>
#include <text_room.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <unistd.h>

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

SheetOutcome writeSheets(const SheetSource& rows, const label::SheetRequest& request,
                         const QString& path, const OutputRules& rules, const QString& title,
                         RowReport& report, const std::function<qint64(qint64)>& total) {
    SheetOutcome outcome;
    const bool toStandardOutput = path == u"-";
    // Before the drawing, not after it: a refusal should not cost the whole batch.
    if (!toStandardOutput && !rules.replace && QFileInfo::exists(path)) {
        outcome.failure = alreadyThere(path);
        return outcome;
    }
    // To the standard output page by page, so that a reader starts at once and the memory
    // stays flat; a file in one step from memory, as any label, so that nothing partial is
    // ever under its name.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QFile standardOutput;
    QIODevice* sink = &buffer;
    if (toStandardOutput) {
        standardOutput.open(STDOUT_FILENO, QIODevice::WriteOnly);
        sink = &standardOutput;
    } else {
        buffer.open(QIODevice::WriteOnly);
    }
    label::SheetWriter writer(request, title, *sink);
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
        if (writer.failed()) {
            break; // the stream is cut short; the rest would go nowhere
        }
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
            report.progress(done, total(done));
        }
    }
    report.progress(done, done);
    outcome.labels = writer.labels();
    outcome.sheets = writer.labels() == 0 ? 0 : writer.sheets();
    outcome.next = writer.nextPlace();
    const bool finished = writer.labels() > 0 && writer.finish() &&
                          (!toStandardOutput || standardOutput.flush());
    if (outcome.labels == 0) {
        outcome.failure = QCoreApplication::translate(
            "SheetBatch", "there is no label to print, so no PDF was written");
        return outcome;
    }
    if (toStandardOutput) {
        // What went out stays cut short; the exit status says so.
        if (!finished) {
            outcome.failure =
                QCoreApplication::translate("Output", "could not write to standard output: %1")
                    .arg(standardOutput.errorString());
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
