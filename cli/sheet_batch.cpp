#include "sheet_batch.h"

#include "output_file.h"
#include "sheet_writer.h"

#include <failure.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <unistd.h>

namespace cli {

namespace {

constexpr int reportEvery = 256;

} // namespace

SheetOutcome writeSheets(const SheetSource& rows, const SheetRequest& request, const QString& path,
                         bool replace, const QString& title, const ProgressReport& progress) {
    SheetOutcome outcome;
    const bool toStandardOutput = path == u"-";
    // Before the drawing, not after it: a refusal should not cost the whole batch.
    if (!toStandardOutput && !replace && QFileInfo::exists(path)) {
        outcome.failure = alreadyThere(path);
        return outcome;
    }
    // To the standard output page by page, so that a reader starts at once and the memory
    // stays flat; a file in one step, as any label, so nothing partial is ever under its name.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QFile standardOutput;
    QIODevice* sink = &buffer;
    if (toStandardOutput) {
        standardOutput.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
        sink = &standardOutput;
    } else {
        buffer.open(QIODevice::WriteOnly);
    }
    const auto cutShort = [&standardOutput] {
        return QCoreApplication::translate("Output", "could not write to standard output: %1")
            .arg(standardOutput.errorString());
    };
    SheetWriter writer(request, title, *sink);
    qint64 done = 0;
    while (const std::optional<SheetEntry> row = rows()) {
        if (writer.failed()) {
            break;
        }
        // Each row's copies one after another; a row that fails leaves as many places empty.
        const auto skipCopies = [&writer, &request] {
            for (int copy = 0; copy < request.copies; ++copy) {
                writer.skip();
            }
        };
        if (const auto* error = std::get_if<RowError>(&*row)) {
            outcome.errors.push_back(*error);
            skipCopies();
        } else {
            const auto& order = std::get<LabelOrder>(*row);
            const std::variant<int, QString> background = checkDrawing(order);
            if (const auto* problem = std::get_if<QString>(&background)) {
                outcome.errors.push_back({order.line, *problem});
                skipCopies();
            } else {
                for (int copy = 0; copy < request.copies; ++copy) {
                    writer.add(std::get<int>(background), order.texts);
                }
            }
        }
        if (++done % reportEvery == 0) {
            progress(done, 0);
        }
    }
    progress(done, done);
    outcome.labels = writer.labels();
    outcome.sheets = writer.labels() == 0 ? 0 : writer.sheets();
    outcome.nextPlace = writer.nextPlace();
    const bool finished = writer.labels() > 0 && writer.finish();
    if (outcome.labels == 0) {
        outcome.failure = QCoreApplication::translate(
            "SheetBatch", "there is no label to print, so no PDF was written");
        return outcome;
    }
    if (toStandardOutput) {
        // What went out stays cut short; the exit status says so.
        if (!finished) {
            outcome.failure = cutShort();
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
