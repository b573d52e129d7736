/*
 * Prints labels through the print server as one job, and reads the options that ask for it.
 * printSettings reads their values and printRunOf picks what the mode needs; runPrint then settles
 * the job's name, opens the rows, loads the print module and asks for the queue, in that order.
 * Sheets are laid out into a streamed job and other labels drawn one a page by printLabels, both
 * fed from a RowSource. Signals only set a shared flag, looked at between rows and while waiting
 * for input. A JobError raised on the way is caught in runPrint, after the unfinished job has been
 * given up.
 */
#include "cli/print_command.h"

#include "cli/progress.h"

#include "label/batch/batch.h"
#include "label/batch/overrun_messages.h"
#include "label/batch/row_report.h"
#include "label/batch/row_source.h"
#include "label/jobs/job_devices.h"
#include "label/jobs/job_title.h"
#include "label/jobs/paper_names.h"
#include "label/jobs/sheet_batch.h"

#include "label/render/label_renderer.h"
#include "label/render/text_room.h"
#include "label/sheet/named_sheets.h"
#include "label/sheet/sheet_layout.h"
#include "label/sheet/sheet_request.h"
#include "label/sheet/sheet_writer.h"
#include "platform/draw/canvas.h"
#include "platform/print/module_loader.h"
#include "platform/print/print_jobs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QPageLayout>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <memory>

#include <poll.h>
#include <unistd.h>

namespace cli {

namespace {

using platform::print::Job;
using platform::print::JobError;
using platform::print::Queue;

// Rows between two progress reports of printLabels: a CSV of 200 rows is reported at 64, 128 and
// 192, then once more at its end.
constexpr int reportEvery = 64;

// Set by the signal handler only; the main flow reads it between rows and chunks and cancels
// the job itself, since nothing of the print server's library may run in a handler.
volatile std::sig_atomic_t interruptedBy = 0;

// C linkage, because sigaction takes a C function. It may run between any two instructions of the
// main flow, so it stores the number and does nothing else; signal numbers start at 1, which
// leaves 0 to mean that none came.
extern "C" void noteInterruption(int signal) {
    interruptedBy = signal;
}

// While a job may be under way, an interruption (Ctrl+C, a hang-up, a termination) is noted
// instead of ending the program, and a blocking read returns, so the job can be cancelled.
class InterruptWatch {
public:
    // The flag is cleared before the handlers go in: cleared afterwards, a signal arriving in
    // between would be forgotten. The flag is shared, so a second watch made while one lives would
    // wipe what the first has noted.
    InterruptWatch() {
        interruptedBy = 0;
        struct sigaction action {};
        action.sa_handler = noteInterruption;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: a read waiting for the CSV is to return
        for (std::size_t i = 0; i < watched.size(); ++i) {
            sigaction(watched[i], &action, &previous_[i]);
        }
    }
    // Puts back the actions saved at the same index, so the signals act again as they did before
    // the watch.
    ~InterruptWatch() {
        for (std::size_t i = 0; i < watched.size(); ++i) {
            sigaction(watched[i], &previous_[i], nullptr);
        }
    }
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    static bool interrupted() { return interruptedBy != 0; }

private:
    static constexpr std::array watched{SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, watched.size()> previous_{};
};

QString interruptedMessage() {
    return QCoreApplication::translate("PrintCommand", "interrupted: nothing was printed");
}

// The CSV's bytes, given up when the run is interrupted. The wait for input wakes now and then,
// since a signal that came just before it began would otherwise not end it.
label::batch::CsvReader::Source interruptibleRead(int fd) {
    // Returns the number of bytes read, 0 at the end of the input, or -1 with `error` set. It
    // holds the descriptor by number only, so the file must stay open for as long as rows are
    // read.
    return [fd](char* buffer, qint64 size, QString& error) -> qint64 {
        constexpr int wakeMs = 100;
        while (true) {
            if (InterruptWatch::interrupted()) {
                error = interruptedMessage();
                return -1;
            }
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, wakeMs) <= 0) {
                continue; // nothing yet, or a signal: look at the flag again
            }
            const ssize_t got = ::read(fd, buffer, static_cast<std::size_t>(size));
            if (got >= 0) {
                return got;
            }
            // EINTR means a signal came during the read, so the loop goes back to the flag. EAGAIN
            // and EWOULDBLOCK come from a non-blocking descriptor that had nothing to give after
            // all, and lead back to poll.
            if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
                error = QString::fromLocal8Bit(std::strerror(errno));
                return -1;
            }
        }
    };
}

// What the server said, in brackets, when it said anything.
QString detailOf(const QString& detail) {
    // The leading space belongs to the detail, so a message can put its marker right after a word:
    // "refused the job%2;" reads "refused the job;" without a detail and "refused the job
    // (reason);" with one.
    return detail.isEmpty() ? QString()
                            : QCoreApplication::translate("PrintCommand", " (%1)").arg(detail);
}

// The kinds use the detail differently: NoDefault and Unreachable put it bare into the sentence,
// while UnknownQueue, NotAccepting, Refused and Lost show it in brackets if there is one. The
// switch has no default label, so a compiler that checks switches can point out a kind added
// later.
QString describe(const JobError& error) {
    switch (error.kind) {
    case JobError::Kind::NoPrinter:
        return QCoreApplication::translate(
            "PrintCommand", "there is no printer on the print server; add one (lpadmin) or point "
                            "CUPS_SERVER at the server that has it");
    case JobError::Kind::NoDefault:
        return QCoreApplication::translate(
                   "PrintCommand",
                   "there is no default printer; name one with --print=QUEUE (the server has "
                   "%1) or set one with lpoptions -d QUEUE")
            .arg(error.detail);
    case JobError::Kind::UnknownQueue:
        // Both texts go in with one arg call, which fills the markers together; in chained calls a
        // queue name containing %2 would itself be taken for a marker.
        return QCoreApplication::translate(
                   "PrintCommand",
                   "there is no printer '%1' on the print server%2; lpstat -p lists the "
                   "printers")
            .arg(error.queue, detailOf(error.detail));
    case JobError::Kind::NotAccepting:
        return QCoreApplication::translate(
                   "PrintCommand",
                   "printer '%1' is not accepting jobs%2; cupsaccept %1 lets it take them "
                   "again")
            .arg(error.queue, detailOf(error.detail));
    case JobError::Kind::Unreachable:
        return QCoreApplication::translate(
                   "PrintCommand",
                   "cannot reach the print server %1; check that CUPS is running and what "
                   "CUPS_SERVER names")
            .arg(error.detail);
    case JobError::Kind::Refused:
        return QCoreApplication::translate(
                   "PrintCommand",
                   "printer '%1' refused the job%2; check the --print-option values")
            .arg(error.queue, detailOf(error.detail));
    case JobError::Kind::Lost:
        return QCoreApplication::translate(
                   "PrintCommand",
                   "the job for printer '%1' was cut off while it was sent%2 and was "
                   "cancelled; run it again")
            .arg(error.queue, detailOf(error.detail));
    case JobError::Kind::Interrupted:
        break;
    }
    return QCoreApplication::translate(
               "PrintCommand",
               "interrupted: the job for printer '%1' was cancelled and nothing was printed")
        .arg(error.queue);
}

// Throwing gets out of printLabels and out of the row callback of layOutSheets alike, and the
// unfinished job is destroyed on the way to runPrint's handler. The queue's name selects the
// message that says a job was cancelled.
[[noreturn]] void stopInterrupted(const QString& queue) {
    throw JobError{JobError::Kind::Interrupted, queue, {}};
}

// Finds the installed module, looks up its factory function by symbol and calls it. On failure the
// result is null and `problem` holds the message. The object's code lies in the module, which
// therefore has to stay loaded until the object is destroyed.
std::unique_ptr<platform::print::PrintJobs> loadPrintJobs(QString& problem) {
    const QString path = platform::installedPrintModulePath();
    QString reason;
    void* make = platform::printModuleEntry(path, platform::print::makePrintJobsSymbol, reason);
    if (make == nullptr) {
        problem =
            QCoreApplication::translate(
                "PrintCommand", "cannot load the print module %1 (%2); install velmora-label again")
                .arg(path, reason);
        return nullptr;
    }
    // The entry is a plain void*, and only the agreed type MakePrintJobs says how to call it; the
    // function in the module has to match that type, since no compiler compares the two.
    return std::unique_ptr<platform::print::PrintJobs>(
        reinterpret_cast<platform::print::MakePrintJobs>(make)());
}

QString queueState(const Queue& queue) {
    return queue.reasons.isEmpty()
               ? QCoreApplication::translate("PrintCommand", "stopped")
               : QCoreApplication::translate("PrintCommand", "stopped: %1").arg(queue.reasons);
}

QString labelsOnPages(qint64 labels, qint64 pages) {
    const QString labelCount =
        labels == 1 ? QCoreApplication::translate("PrintCommand", "1 label")
                    : QCoreApplication::translate("PrintCommand", "%1 labels").arg(labels);
    const QString pageCount =
        pages == 1 ? QCoreApplication::translate("PrintCommand", "1 page")
                   : QCoreApplication::translate("PrintCommand", "%1 pages").arg(pages);
    return QCoreApplication::translate("PrintCommand", "%1 on %2").arg(labelCount, pageCount);
}

// The rows as they come, interrupted or not, and the file they come from.
struct RowSource {
    // Gives the next row, or nothing at the end. A row that cannot be used comes as a RowError in
    // its place, so the reading can go on after it.
    std::function<std::optional<label::batch::BatchRow>()> next;
    QString shownName;
    // How far the input has been read when so many rows are done; the total is not guessed.
    std::function<label::batch::BatchProgress(qint64)> whereItIs = [](qint64 done) {
        // Used for the single label, which has no file: no bytes read, and -1 where openRows puts
        // the file's size.
        return label::batch::BatchProgress{done, 0, -1, std::nullopt};
    };
    // Kept beside `next`, which reads through the descriptor of this input's file.
    label::batch::CsvInput csv;
    label::batch::RowError
        ignoredColumns{}; // the header's columns no label takes; no message when none
};

// A report on the rows of a CSV, which first says what its header leaves out.
void startReport(label::batch::RowReport& report, const RowSource& rows) {
    if (!rows.ignoredColumns.message.isEmpty()) {
        report.warned(rows.ignoredColumns);
    }
}

// Opens the CSV and reads its header, which may wait for input, or wraps the single label as a
// source of one row, so the printing loops need not tell the two apart. A message is a usage
// error, except after an interruption, which the caller has to look for first.
std::variant<RowSource, QString> openRows(const PrintRun& run) {
    if (!run.csv) {
        RowSource one;
        // Hands the label out once: the first call copies it and empties the optional, and later
        // calls find it empty and return nothing, which ends the loop.
        one.next = [order = std::optional<label::batch::LabelOrder>(run.single)]() mutable {
            std::optional<label::batch::BatchRow> row;
            if (order) {
                row = *order;
                order.reset();
            }
            return row;
        };
        return one;
    }
    std::variant<label::batch::CsvInput, QString> opened = label::batch::openCsv(*run.csv);
    if (const auto* problem = std::get_if<QString>(&opened)) {
        return *problem;
    }
    RowSource rows;
    rows.csv = std::get<label::batch::CsvInput>(std::move(opened));
    rows.shownName = rows.csv.shownName;
    // A CSV names a file for each label; printed, there is none to write.
    std::variant<label::batch::BatchRows, QString> read =
        label::batch::readRows(interruptibleRead(rows.csv.file->handle()),
                               label::batch::OutputColumn::Ignored, run.reading);
    if (const auto* problem = std::get_if<QString>(&read)) {
        return QStringLiteral("%1: %2").arg(rows.shownName, *problem);
    }
    label::batch::BatchRows batch = std::get<label::batch::BatchRows>(std::move(read));
    rows.next = std::move(batch.next);
    rows.ignoredColumns = std::move(batch.ignoredColumns);
    // bytesRead is asked at each report, so the figure follows the reader, while the size is
    // copied once. Together they show how far a run is without the number of rows being known.
    rows.whereItIs = [size = rows.csv.size, bytesRead = batch.bytesRead](qint64 done) {
        return label::batch::BatchProgress{done, bytesRead(), size, std::nullopt};
    };
    return rows;
}

// What came of a run. A non-empty `failure` means the job must not be finished, whereas `failed`
// counts rows left out of a job that can still be sent.
struct Tally {
    qint64 labels = 0;
    qint64 pages = 0;
    qint64 failed = 0;
    QString failure; // why the run stopped short, its job unfinished
};

// With 3 labels on 3 pages, 2 failed rows and job 12 on a queue called office: "3 labels on 3
// pages sent to office as job 12; 2 rows failed".
QString summaryOf(const Tally& tally, const QString& queue, int job) {
    QString summary = QCoreApplication::translate("PrintCommand", "%1 sent to %2 as job %3")
                          .arg(labelsOnPages(tally.labels, tally.pages), queue)
                          .arg(job);
    if (tally.failed > 0) {
        summary +=
            QCoreApplication::translate("PrintCommand", "; %1 rows failed").arg(tally.failed);
    }
    return summary;
}

// Labels at natural size, one a page of the queue's paper at its printable corner, as the
// editor prints them; streamed into the job as they are drawn.
Tally printLabels(const RowSource& rows, const PrintRun& run, const Queue& queue, Job& job,
                  const PrintVoice& voice) {
    // What the writer produces goes through this device straight into the job, so nothing is held
    // back to decide on later. Giving up means leaving the job unfinished, by an exception or by a
    // tally with a failure.
    label::jobs::JobDevice device(job);
    const QPageLayout& paper = queue.pageLayout;
    // The paper gives the page's size and its printable corner, but the label's place keeps the
    // label's own size. With printable margins of 4 mm left and 5 mm top, each label starts at (4,
    // 5).
    const QRectF printable = paper.paintRect(QPageLayout::Millimeter);
    label::SheetWriter writer(
        label::onePlaceAPage(
            paper.fullRect(QPageLayout::Millimeter).size(),
            QRectF(printable.topLeft(), QSizeF(label::naturalWidthMm, label::naturalHeightMm))),
        run.print.title, device);
    const label::batch::Backgrounds backgrounds;
    platform::Canvas canvas;
    Tally tally;
    // Rows of a CSV are told as the rows of every other output are; the label of the command
    // line has no file or line to name.
    ProgressBar bar(stderr);
    std::optional<label::batch::RowReport> report;
    if (run.csv) {
        report.emplace(rows.shownName, !voice.progress, voice.error, &bar);
        startReport(*report, rows);
    }
    // Counts and tells a failure, after which the loop goes on with the next row. The count makes
    // runPrint answer false even when the other labels are printed.
    const auto rowFailed = [&](qint64 line, const QString& message) {
        ++tally.failed;
        if (report) {
            report->failed({line, message});
        } else {
            voice.error(message);
        }
    };
    qint64 done = 0;
    while (const std::optional<label::batch::BatchRow> row = rows.next()) {
        // Rows that fail are counted too, since this tells how far the input has been read and not
        // how much was printed.
        if (report && ++done % reportEvery == 0) {
            report->progress(rows.whereItIs(done));
        }
        // Looked at before the row itself: an interrupted read ends in an error text, which could
        // otherwise be told as a failed row of the CSV.
        if (InterruptWatch::interrupted()) {
            stopInterrupted(queue.name);
        }
        if (const auto* error = std::get_if<label::batch::RowError>(&*row)) {
            rowFailed(error->line, error->message);
            continue;
        }
        const auto& order = std::get<label::batch::LabelOrder>(*row);
        // Gives the index of the background to draw on, or the reason why the order cannot be
        // drawn.
        const std::variant<int, QString> background = label::batch::checkDrawing(order);
        if (const auto* problem = std::get_if<QString>(&background)) {
            rowFailed(order.line, *problem);
            continue;
        }
        label::drawLabel(canvas, backgrounds[std::get<int>(background)], order.texts);
        // Measured on the canvas the label was just drawn on, so this has to follow drawLabel. It
        // also has to come before writer.add, since a page once added is part of the job and
        // --strict could no longer hold it back.
        const QStringList overruns =
            label::batch::describeOverruns(label::overruns(canvas, order.texts));
        if (run.strict && !overruns.isEmpty()) {
            rowFailed(order.line,
                      QCoreApplication::translate("PrintCommand",
                                                  "%1 (with --strict this label was not printed)")
                          .arg(overruns.join(QStringLiteral("; "))));
            continue;
        }
        for (const QString& overrun : overruns) {
            if (report) {
                report->warned({order.line, overrun});
            } else {
                voice.warning(overrun);
            }
        }
        // Asked before the label is added. The labels already added are not printed either: the
        // tally carries a failure, and runPrint leaves the job unfinished.
        if (writer.full()) {
            tally.failure = label::jobs::pdfFullMessage(writer.documentBytes(), done);
            return tally;
        }
        writer.add(canvas.image());
        ++tally.labels;
        // The result of sending is kept by the device, not returned by add. Asking after each page
        // stops a long CSV at the first failure instead of drawing the rest for nothing.
        if (device.failure()) {
            throw *device.failure();
        }
    }
    // A signal may come after the last look inside the loop, or end the rows early. Without this
    // check a CSV read only in part could be printed as if it were whole.
    if (InterruptWatch::interrupted()) {
        stopInterrupted(queue.name);
    }
    if (report) {
        label::batch::BatchProgress end = rows.whereItIs(done);
        // The total is known only now that the rows have run out, so the last report reads, say,
        // 200 of 200.
        end.total = done;
        report->progress(end);
        report->end();
    }
    // Without a label there is no document to complete; runPrint then sees the zero count and
    // leaves the job unfinished.
    if (tally.labels > 0) {
        writer.finish();
    } else {
        writer.abandon();
    }
    // Closing the writer can still send the end of the document, so the device is asked once more.
    if (device.failure()) {
        throw *device.failure();
    }
    tally.pages = tally.labels;
    return tally;
}

// The job's name as the server will keep it, with a warning when control characters were
// dropped; the message of a usage error when it is too long, since a title the user typed is
// not cut behind their back. `what` says where it was given.
std::variant<QByteArray, QString> jobName(const QString& given, const QString& what,
                                          const PrintVoice& voice) {
    // The length is measured on what is left after the control characters are dropped, and in
    // UTF-8 bytes, not letters: 100 times é is 200 bytes. A name too long only through its control
    // characters is therefore taken, with the warning.
    const QString kept = label::jobs::withoutControls(given);
    const QByteArray name = kept.toUtf8();
    if (name.size() > label::jobs::maxJobTitleBytes) {
        return QCoreApplication::translate(
                   "PrintCommand",
                   "%1 is %2 bytes long in UTF-8, and the print server (CUPS) keeps a "
                   "job's name of at most %3 bytes; shorten it")
            .arg(what)
            .arg(name.size())
            .arg(label::jobs::maxJobTitleBytes);
    }
    if (kept.size() != given.size()) {
        voice.warning(QCoreApplication::translate(
                          "PrintCommand",
                          "%1 has control characters, which a job's name cannot hold; "
                          "the job is named '%2' without them")
                          .arg(what, kept));
    }
    return name;
}

// The settings with the job's name as the server keeps it, or why it cannot be sent. A
// job-name option names the job in place of the title (the last one given wins), since the job
// would otherwise carry two names.
std::variant<PrintSettings, QString> withJobName(PrintSettings settings, const PrintVoice& voice) {
    // Follows the title to where it came from, so a complaint names the option the user has to
    // change.
    QString what = QCoreApplication::translate("PrintCommand", "the job's title");
    std::vector<std::pair<QByteArray, QByteArray>> others;
    for (auto& option : settings.options) {
        // Each job-name replaces the one before and stays out of the list: job-name=a, copies=2,
        // job-name=b gives the title b and leaves copies=2 as the one option.
        if (option.first == "job-name") {
            settings.title = QString::fromUtf8(option.second);
            what = QStringLiteral("--print-option job-name");
        } else {
            others.push_back(std::move(option));
        }
    }
    settings.options = std::move(others);
    std::variant<QByteArray, QString> name = jobName(settings.title, what, voice);
    if (const auto* problem = std::get_if<QString>(&name)) {
        return *problem;
    }
    settings.title = QString::fromUtf8(std::get<QByteArray>(name));
    return settings;
}

// --print-option NAME=VALUE, each given.
std::variant<std::vector<std::pair<QByteArray, QByteArray>>, QString>
jobOptions(const QStringList& texts) {
    std::vector<std::pair<QByteArray, QByteArray>> options;
    for (const QString& option : texts) {
        const qsizetype equals = option.indexOf(u'=');
        // -1 means there is no equals sign and 0 that the name is empty; both are refused. Only
        // the first sign splits, so a=b=c gives the name a with the value b=c, and media= gives an
        // empty value.
        if (equals <= 0) {
            return QCoreApplication::translate(
                       "PrintCommand",
                       "--print-option takes NAME=VALUE (for example media=A4), not "
                       "\"%1\"")
                .arg(option);
        }
        options.emplace_back(option.left(equals).toUtf8(), option.mid(equals + 1).toUtf8());
    }
    return options;
}

} // namespace

// `print` refuses no mode, while the other two are refused in the modes that write files. `print`
// and `title` declare no parser and are read as plain text in printSettings; `printOption` goes
// through jobOptions, which takes a list and so gets every text given, not the last alone.
PrintCommandOptions::PrintCommandOptions()
    : print(QStringLiteral("print"),
            QCoreApplication::translate(
                "PrintCommand",
                "Send the labels to the printer QUEUE (default: the default printer, as lp "
                "chooses it) as one job instead of writing files: a sheet run as its PDF, "
                "other labels one a page of the printer's paper, at its printable corner "
                "(a batch of three rows is one job of three pages). Takes --print=QUEUE, not "
                "--print QUEUE. A CSV's output column is not used."),
            QStringLiteral("QUEUE")),
      printOption(
          DeclaredOption(QStringLiteral("print-option"),
                         QCoreApplication::translate(
                             "PrintCommand",
                             "An option of the job as lp -o takes it (media=A4, sides=two-sided-"
                             "long-edge, copies=2 ...); may be given more than once."),
                         QStringLiteral("NAME=VALUE"), {{writing, Refusal::OnlyWithPrint}})
              .parsedBy(jobOptions)),
      title(QStringLiteral("title"),
            QCoreApplication::translate(
                "PrintCommand", "The job's name with --print (default: the CSV's file name, or "
                                "velmora-label)."),
            QStringLiteral("TEXT"), {{writing, Refusal::OnlyWithPrint}}) {}

// The pointers lead to this object's own members, so the registry is good only while the object
// lives.
OptionRegistry PrintCommandOptions::declared() const {
    return {&print, &printOption, &title};
}

QList<QCommandLineOption> PrintCommandOptions::all() const {
    return parserOptions(declared());
}

// QCommandLineParser knows no optional values: a bare --print would swallow the next word as its
// queue. Written as --print= it has an empty value, and in "--print labels.csv" the file stays a
// positional argument. The result has as many words as `arguments`, which queueAsSeparateWord
// relies on.
QStringList withOptionalPrintValue(const QStringList& arguments,
                                   const QList<QCommandLineOption>& options) {
    QStringList valued;
    for (const QCommandLineOption& option : options) {
        if (!option.valueName().isEmpty()) {
            for (const QString& name : option.names()) {
                valued << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
            }
        }
    }
    QStringList result = arguments;
    for (qsizetype i = 1; i < result.size(); ++i) {
        // Words after a bare -- are positional, whatever they look like.
        if (result[i] == u"--") {
            break;
        }
        // After an option that takes a value, --print is that value: "--title --print" names the
        // job "--print". The word before is looked up as already rewritten, so in "--print
        // --print" the second is not mistaken for the value of the first.
        if (result[i] == u"--print" && !valued.contains(result[i - 1])) {
            result[i] = QStringLiteral("--print=");
        }
    }
    return result;
}

// Catches the queue written as a word of its own. For "--print office" with office among the
// positional arguments, the message suggests --print=office; in "--print --title x" the next word
// is an option, not a positional argument, and nothing is said.
std::optional<QString> queueAsSeparateWord(const QStringList& arguments,
                                           const QList<QCommandLineOption>& options,
                                           const QStringList& positional) {
    const QStringList given = withOptionalPrintValue(arguments, options);
    for (qsizetype i = 1; i + 1 < given.size(); ++i) {
        if (given[i] == u"--") {
            break;
        }
        // Comparing both lists at one index picks out the bare --print that was rewritten. A
        // --print= typed as such, or a --print that is another option's value, is passed over.
        if (arguments[i] == u"--print" && given[i] == u"--print=" &&
            positional.contains(given[i + 1])) {
            return QCoreApplication::translate(
                       "PrintCommand",
                       "unexpected argument '%1'; to name the printer, write --print=%1")
                .arg(given[i + 1]);
        }
    }
    return std::nullopt;
}

// Help without exactly this wording comes back unchanged, so the name and value name given to the
// option in PrintCommandOptions have to match the text replaced here.
QString withOptionalPrintValueShown(QString help) {
    // The toolkit shows every value as required; the same width keeps the columns.
    return help.replace(QStringLiteral("--print <QUEUE>"), QStringLiteral("--print[=QUEUE]"));
}

// Reads the settings as given; the limits of the job's name and a job-name option are left to
// withJobName. The queue is empty when --print names none.
std::variant<PrintSettings, QString> printSettings(const QCommandLineParser& parser,
                                                   const PrintCommandOptions& options,
                                                   const std::optional<QString>& csv) {
    PrintSettings settings;
    settings.queue = parser.value(options.print);
    if (std::optional<QString> problem = readValue(parser, options.printOption, settings.options)) {
        return *problem;
    }
    // --title comes first, then the CSV's name without its folders (/data/week7.csv gives
    // week7.csv), then the program's name. A CSV given as - has no file name to offer.
    if (parser.isSet(options.title)) {
        settings.title = parser.value(options.title);
    } else if (csv && *csv != u"-") {
        settings.title = QFileInfo(*csv).fileName();
    } else {
        settings.title = QCoreApplication::applicationName();
    }
    return settings;
}

// From here on the mode itself is gone: runPrint and openRows go by whether `sheet` and `csv` are
// set, so each is filled only in its own modes. PrintBatch sets the CSV alone, PrintSheet the
// sheet alone, PrintSheetBatch both, and PrintLabel neither.
PrintRun printRunOf(const Invocation& invocation) {
    PrintRun run;
    run.print = invocation.print;
    const Mode mode = invocation.mode;
    if (mode == Mode::PrintSheet || mode == Mode::PrintSheetBatch) {
        run.sheet = invocation.sheet;
    }
    if (mode == Mode::PrintBatch || mode == Mode::PrintSheetBatch) {
        run.csv = invocation.csv;
    }
    run.single = invocation.single;
    run.strict = invocation.rules.strict;
    run.reading = invocation.reading;
    return run;
}

// Has three results: true when the job was sent and no row failed, false when something went wrong
// that `voice` has already told, and a message for a usage error, which is left to the caller to
// tell.
std::variant<bool, QString> runPrint(const PrintRun& given, const PrintVoice& voice) {
    // Settled first, so an unusable name is refused before a CSV is waited for or the print server
    // is asked.
    std::variant<PrintSettings, QString> settings = withJobName(given.print, voice);
    if (const auto* problem = std::get_if<QString>(&settings)) {
        return *problem;
    }
    PrintRun run = given;
    run.print = std::get<PrintSettings>(std::move(settings));
    // Made before the rows are opened, since that can already wait for input. Declared before the
    // jobs, it is also destroyed after them, so a signal that comes while a job is being given up
    // is still only noted.
    const InterruptWatch watch;
    std::variant<RowSource, QString> opened = openRows(run);
    if (InterruptWatch::interrupted()) {
        voice.error(interruptedMessage()); // while the header was awaited: not a usage error
        return false;
    }
    if (const auto* problem = std::get_if<QString>(&opened)) {
        return *problem;
    }
    const RowSource rows = std::get<RowSource>(std::move(opened));

    QString problem;
    const std::unique_ptr<platform::print::PrintJobs> jobs = loadPrintJobs(problem);
    if (!jobs) {
        voice.error(problem);
        return false;
    }
    // The name as asked for, empty for the default printer, until the server says which queue it
    // is. The handler below puts it into errors that name none.
    QString queueName = run.print.queue;
    try {
        const Queue queue = jobs->queue(run.print.queue);
        queueName = queue.name;
        if (queue.state == Queue::State::Stopped) {
            voice.warning(QCoreApplication::translate(
                              "PrintCommand",
                              "printer '%1' is %2: the job waits in its queue until the printer "
                              "is started again (cupsenable %1)")
                              .arg(queue.name, queueState(queue)));
        }
        platform::print::JobRequest request{run.print.title, {}};
        Tally tally;
        if (run.sheet) {
            // The first of these options has to name the paper, since both warnings below quote
            // front(); the user's own options are appended after it.
            request.options = label::jobs::sheetOptions(*run.sheet);
            const QSizeF paper = run.sheet->page;
            // Asking for other media than the sheet's misplaces the labels. With none asked for, a
            // queue whose default size differs is only pointed out, as the job itself asks for the
            // sheet's paper. Nothing is said when the sizes agree or the default size is empty.
            const std::optional<QByteArray> asked = label::jobs::askedMedia(run.print.options);
            if (asked && !label::jobs::sameMedia(*asked, paper)) {
                voice.warning(QCoreApplication::translate(
                                  "PrintCommand",
                                  "--print-option media=%1 asks for other paper than the "
                                  "sheets are laid out on, %2 (%3 x %4 mm): the labels will be "
                                  "misplaced on %1")
                                  .arg(QString::fromUtf8(*asked),
                                       QString::fromLatin1(request.options.front().second))
                                  .arg(paper.width())
                                  .arg(paper.height()));
            } else if (!asked && !queue.defaultMediaMm.isEmpty() &&
                       !label::jobs::sameSize(queue.defaultMediaMm, paper)) {
                voice.warning(QCoreApplication::translate(
                                  "PrintCommand",
                                  "printer '%1' prints on %2 (%3 x %4 mm) unless told; this job "
                                  "asks for its sheet's paper, %5")
                                  .arg(queue.name, queue.defaultMedia)
                                  .arg(queue.defaultMediaMm.width())
                                  .arg(queue.defaultMediaMm.height())
                                  .arg(QString::fromLatin1(request.options.front().second)));
            }
            for (const auto& option : run.print.options) {
                request.options.push_back(option);
            }
            // Streamed into the job page by page, as -o streams into its file: only the PDF's
            // end is held.
            label::jobs::StreamedJob job(*jobs, queue, request, &InterruptWatch::interrupted);
            label::jobs::SheetOutcome outcome;
            {
                // The inner scope takes the bar and the report away before any message below is
                // told.
                ProgressBar bar(stderr);
                label::batch::RowReport report(rows.shownName, !voice.progress, voice.error, &bar);
                startReport(report, rows);
                label::batch::OutputRules rules;
                rules.strict = run.strict;
                outcome = label::jobs::layOutSheets(
                    [&rows, &queue]() {
                        if (InterruptWatch::interrupted()) {
                            stopInterrupted(queue.name);
                        }
                        return rows.next();
                    },
                    *run.sheet, rules, run.print.title, report, rows.whereItIs, job);
                report.end();
            }
            if (InterruptWatch::interrupted()) {
                stopInterrupted(queue.name);
            }
            // The job's own failure goes first, since the outcome's may be no more than its
            // consequence.
            if (job.failure()) {
                throw *job.failure();
            }
            if (!outcome.failure.isEmpty()) {
                voice.error(outcome.failure);
                return false; // a job already begun goes unfinished, and so is cancelled
            }
            const int id = job.finish();
            tally = {outcome.labels, outcome.sheets, outcome.failed, {}};
            voice.summary(summaryOf(tally, queue.name, id));
        } else {
            // The queue with the paper that a media option asks for, so the warning, the layout
            // and the job all go by the same page.
            const Queue page = label::jobs::withAskedPaper(queue, run.print.options);
            if (!label::jobs::labelFits(page)) {
                const QRectF printable = page.pageLayout.paintRect(QPageLayout::Millimeter);
                voice.warning(QCoreApplication::translate(
                                  "PrintCommand",
                                  "printer '%1' prints on %2, whose printable area (%3 x %4 mm) "
                                  "is smaller than a label (%5 x %6 mm): the labels will be cut "
                                  "off")
                                  .arg(page.name, page.defaultMedia)
                                  .arg(printable.width(), 0, 'f', 2)
                                  .arg(printable.height(), 0, 'f', 2)
                                  .arg(label::naturalWidthMm, 0, 'f', 2)
                                  .arg(label::naturalHeightMm, 0, 'f', 2));
            }
            request.options = label::jobs::labelOptions(page);
            for (const auto& option : run.print.options) {
                request.options.push_back(option);
            }
            // Created before the first label is drawn, because the labels are streamed into it.
            // Each way out before finish(), by return or by exception, destroys it unfinished.
            const std::unique_ptr<Job> job = jobs->create(page, request);
            tally = printLabels(rows, run, page, *job, voice);
            if (!tally.failure.isEmpty()) {
                voice.error(tally.failure);
                return false; // the job goes unfinished, and so is cancelled
            }
            if (tally.labels == 0) {
                voice.error(QCoreApplication::translate(
                    "PrintCommand", "there is no label to print, so nothing was sent"));
                return false; // the job goes unfinished, and so is cancelled
            }
            job->finish();
            voice.summary(summaryOf(tally, queue.name, job->id()));
        }
        // A job can have been sent and the answer still be false: with 98 labels printed and 2
        // rows failed, the summary tells both and the caller learns that the run was not complete.
        return tally.failed == 0;
    } catch (const JobError& error) {
        // An interruption that names no queue gets the message without a job; filling in the
        // queue's name first would turn it into a claim that a job was cancelled.
        if (error.kind == JobError::Kind::Interrupted && error.queue.isEmpty()) {
            voice.error(interruptedMessage());
        } else {
            JobError named = error;
            if (named.queue.isEmpty()) {
                named.queue = queueName;
            }
            voice.error(describe(named));
        }
        return false;
    }
}

} // namespace cli
