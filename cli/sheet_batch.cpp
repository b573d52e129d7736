#include "sheet_batch.h"

#include "output_file.h"
#include "sheet_writer.h"

#include <failure.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace cli {

namespace {

constexpr int reportEvery = 256;

} // namespace

SheetOutcome layOutSheets(const SheetSource& rows, const SheetRequest& request,
                          const QString& title, const ProgressReport& progress, QByteArray& pdf) {
    SheetOutcome outcome;
    SheetWriter writer(request, title);
    qint64 done = 0;
    while (const std::optional<SheetEntry> row = rows()) {
        if (const auto* error = std::get_if<RowError>(&*row)) {
            outcome.errors.push_back(*error);
            writer.skip();
        } else {
            const auto& order = std::get<LabelOrder>(*row);
            const std::variant<int, QString> background = checkDrawing(order);
            if (const auto* problem = std::get_if<QString>(&background)) {
                outcome.errors.push_back({order.line, *problem});
                writer.skip();
            } else {
                writer.add(std::get<int>(background), order.texts);
            }
        }
        if (++done % reportEvery == 0) {
            progress(done, 0);
        }
    }
    progress(done, done);
    outcome.labels = writer.labels();
    outcome.sheets = writer.labels() == 0 ? 0 : writer.sheets();
    pdf = writer.finish();
    if (outcome.labels == 0) {
        outcome.failure = QCoreApplication::translate(
            "SheetBatch", "there is no label to print, so no PDF was written");
    }
    return outcome;
}

SheetOutcome writeSheets(const SheetSource& rows, const SheetRequest& request, const QString& path,
                         bool replace, const QString& title, const ProgressReport& progress) {
    const bool toStandardOutput = path == u"-";
    // Before the drawing, not after it: a refusal should not cost the whole batch.
    if (!toStandardOutput && !replace && QFileInfo::exists(path)) {
        SheetOutcome refused;
        refused.failure = alreadyThere(path);
        return refused;
    }
    QByteArray bytes;
    SheetOutcome outcome = layOutSheets(rows, request, title, progress, bytes);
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
        writeAtomically(bytes, path, replace, Flush::Now);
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
