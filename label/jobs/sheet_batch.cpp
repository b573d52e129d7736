#include "label/jobs/sheet_batch.h"

#include "label/batch/output_file.h"
#include "label/batch/overrun_messages.h"
#include "label/jobs/sheet_rows_ahead.h"

#include "label/render/text_room.h"
#include "label/sheet/sheet_writer.h"
#include "platform/base/failure.h"
#include "platform/draw/canvas.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace label::jobs {

namespace {

constexpr int reportEvery = 256;

struct DrawnLabel {
    int background = 0;
    label::LabelTexts texts;
};

// Under strict rules a text off its room fails its row; `canvas` is there only then. Without
// them a sheet measures nothing: measuring every label's texts would cost a third of the run,
// for a warning only.
std::optional<QString> roomProblem(std::optional<platform::Canvas>& canvas,
                                   const batch::LabelOrder& order) {
    if (!canvas) {
        return std::nullopt;
    }
    const std::vector<label::Overrun> found = label::overruns(*canvas, order.texts);
    if (found.empty()) {
        return std::nullopt;
    }
    return QCoreApplication::translate("SheetBatch",
                                       "%1 (with --strict this label was not written)")
        .arg(batch::describeOverruns(found).join(QStringLiteral("; ")));
}

} // namespace

SheetOutcome layOutSheets(const SheetSource& rows, const label::SheetRequest& request,
                          const batch::OutputRules& rules, const QString& title,
                          batch::RowReport& report,
                          const std::function<batch::BatchProgress(qint64)>& read, QIODevice& sink,
                          qint64 byteLimit, const batch::InputStop* stop) {
    SheetOutcome outcome;
    // Started first, so that the first rows are read and laid out while the PDF is set up.
    std::optional<SheetRowsAhead> ahead(std::in_place, rows, read, stop);
    label::SheetWriter writer(request, title, sink, byteLimit);
    // Measures the texts against their rooms, on the label's own size: a canvas without a
    // picture has no pixels to measure on.
    std::optional<platform::Canvas> canvas;
    if (rules.strict) {
        canvas.emplace();
        canvas->setPicture(batch::canvasBackground(0));
    }
    const auto fail = [&](const batch::RowError& error) {
        report.failed(error);
        ++outcome.failed;
        writer.skip();
    };
    qint64 done = 0;
    // Whether the run has to stop before the next label, and why.
    const auto stopped = [&] {
        if (writer.failed()) {
            return true; // the sink refused bytes: the rest would go nowhere
        }
        if (writer.full()) {
            outcome.failure = pdfFullMessage(writer.documentBytes(), done);
            return true;
        }
        return false;
    };
    // Collated copies go through the run once more for each: what the first pass drew, or an
    // empty place for a row that failed, told once.
    std::vector<std::optional<DrawnLabel>> firstPass;
    const bool collated = request.collate && request.copies > 1;
    batch::BatchProgress end;
    {
        const ReadyRow* ready = nullptr;
        for (ready = ahead->next(); ready != nullptr; ready = ahead->next()) {
            if (stopped()) {
                break;
            }
            std::optional<DrawnLabel> drawn;
            if (const auto* error = std::get_if<batch::RowError>(&ready->row)) {
                fail(*error);
            } else if (const auto* problem = std::get_if<QString>(&ready->background)) {
                fail({std::get<batch::LabelOrder>(ready->row).line, *problem});
            } else if (std::optional<QString> room =
                           roomProblem(canvas, std::get<batch::LabelOrder>(ready->row))) {
                fail({std::get<batch::LabelOrder>(ready->row).line, *room});
            } else {
                writer.add(std::get<int>(ready->background), ready->texts);
                drawn = DrawnLabel{std::get<int>(ready->background),
                                   std::get<batch::LabelOrder>(ready->row).texts};
            }
            if (collated) {
                firstPass.push_back(std::move(drawn));
            }
            if (++done % reportEvery == 0) {
                report.progress(ready->progress);
            }
            if (writer.failed()) {
                // Now, not at the next row: that may be a long time coming down a pipe.
                break;
            }
        }
        // Cut short, the input has been read as far as the row not laid out.
        end = ready != nullptr ? ready->progress : ahead->end();
    }
    ahead.reset();
    const auto goesOn = [&] { return outcome.failure.isEmpty() && !writer.failed(); };
    for (int copy = 1; collated && goesOn() && copy < request.copies; ++copy) {
        for (const std::optional<DrawnLabel>& label : firstPass) {
            if (stopped()) {
                break;
            }
            if (label) {
                writer.add(label->background, label->texts);
            } else {
                writer.skip();
            }
        }
    }
    end.done = done;
    end.total = done;
    report.progress(end);
    outcome.labels = writer.labels();
    outcome.sheets = writer.labels() == 0 ? 0 : writer.sheets();
    outcome.next = writer.nextPlace();
    if (!outcome.failure.isEmpty()) {
        writer.abandon();
        return outcome;
    }
    outcome.sinkFailed = writer.labels() > 0 && !writer.finish();
    if (outcome.labels == 0) {
        outcome.failure = QCoreApplication::translate(
            "SheetBatch", "there is no label to print, so no PDF was written");
    }
    return outcome;
}

SheetOutcome layOutSheets(const SheetSource& rows, const label::SheetRequest& request,
                          const batch::OutputRules& rules, const QString& title,
                          batch::RowReport& report,
                          const std::function<batch::BatchProgress(qint64)>& read,
                          QByteArray& pdf) {
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    return layOutSheets(rows, request, rules, title, report, read, buffer);
}

SheetOutcome writeSheets(const SheetSource& rows, const label::SheetRequest& request,
                         const QString& path, const batch::OutputRules& rules, const QString& title,
                         batch::RowReport& report,
                         const std::function<batch::BatchProgress(qint64)>& read,
                         const batch::InputStop* stop) {
    const bool toStandardOutput = path == u"-";
    // Before the drawing, not after it: a refusal should not cost the whole batch.
    if (!toStandardOutput && !rules.replace && QFileInfo::exists(path)) {
        SheetOutcome refused;
        refused.failure = batch::alreadyThere(path);
        return refused;
    }
    if (toStandardOutput) {
        // Page by page as the PDF is written, so that a reader starts at once and the memory
        // stays flat; a failure cuts the stream short and the exit status says so.
        QFile out;
        out.open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
        SheetOutcome outcome = layOutSheets(rows, request, rules, title, report, read, out,
                                            label::SheetWriter::maxBytes, stop);
        if (outcome.failure.isEmpty() && (outcome.sinkFailed || !out.flush())) {
            outcome.failure =
                QCoreApplication::translate("SheetBatch", "could not write to standard output: %1")
                    .arg(out.errorString());
        }
        return outcome;
    }
    // One file, as one label, streamed into an unnamed file in its folder and put under its
    // name whole, so that a killed or failed run leaves nothing partial; its folder is opened
    // before it is written, and the file reaches the disk before its name appears.
    const QFileInfo target(path);
    batch::FolderSync durable({target.path()}, batch::FolderSync::Scope::Folder);
    const int folder =
        ::open(QFile::encodeName(target.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    platform::AtomicFile file(folder, QFile::encodeName(target.fileName()),
                              rules.replace ? platform::Existing::Replace
                                            : platform::Existing::Keep);
    if (folder >= 0) {
        ::close(folder);
    }
    const auto failed = [&path](int error) {
        SheetOutcome outcome;
        outcome.failure =
            error == EEXIST ? batch::alreadyThere(path) : batch::saveFailure(path, error);
        return outcome;
    };
    if (folder < 0 || file.error() != 0) {
        return failed(folder < 0 ? errno : file.error());
    }
    QFile stream;
    stream.open(file.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    SheetOutcome outcome = layOutSheets(rows, request, rules, title, report, read, stream,
                                        label::SheetWriter::maxBytes, stop);
    const bool written = !outcome.sinkFailed && stream.flush();
    const int streamError = errno;
    stream.close();
    if (!outcome.failure.isEmpty()) {
        file.abandon();
        return outcome;
    }
    if (!written) {
        file.abandon();
        SheetOutcome why = failed(streamError != 0 ? streamError : EIO);
        why.labels = outcome.labels;
        return why;
    }
    if (const int error = file.commit(batch::Flush::Now); error != 0) {
        return failed(error);
    }
    const std::vector<QString> unsynced = durable.finish();
    if (!unsynced.empty()) {
        outcome.failure = unsynced.front();
    }
    return outcome;
}

QString pdfFullMessage(qint64 bytes, qint64 rows) {
    return QCoreApplication::translate("SheetBatch",
                                       "the PDF reached %1 MB after %2 rows, the most one PDF can "
                                       "hold here, so it was not finished; split the input into "
                                       "runs of fewer rows")
        .arg(bytes >> 20)
        .arg(rows);
}

} // namespace label::jobs
