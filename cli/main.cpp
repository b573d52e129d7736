// velmora-label: makes labels like the editor's 出力 without a window, one from options or many
// from a CSV file.
#include "cli/invocation.h"
#include "cli/prepare_start.h"
#include "cli/print_command.h"
#include "cli/progress.h"
#include "cli/stop_signals.h"
#include "label/batch/batch.h"
#include "label/batch/label_order.h"
#include "label/batch/output_file.h"
#include "label/batch/overrun_messages.h"
#include "label/batch/row_report.h"
#include "label/batch/row_source.h"
#include "label/jobs/sheet_command.h"

#include "platform/base/failure.h"
#include "platform/base/runtime_folder_notice.h"
#include "platform/base/version.h"
#include "platform/draw/canvas.h"
#include "platform/draw/fonts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <variant>

#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int allWritten = 0;
constexpr int someFailed = 1;
constexpr int usageError = 2;

const QString programName = QStringLiteral("velmora-label");

// A name from a file may hold anything; the message shows it whole, control characters
// spelt out, so it is neither cut short nor able to drive the terminal.
QString printable(const QString& message) {
    QString shown;
    shown.reserve(message.size());
    for (const QChar c : message) {
        if (c == u'\n') {
            shown += u' '; // one line per problem, so the messages can be filtered by line
        } else if (c == QChar(0)) {
            shown += QStringLiteral("\\0");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

void writeToStderr(const QString& message) {
    const QByteArray line =
        QStringLiteral("%1: %2\n").arg(programName, printable(message)).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
}

// Written without allocating: memory has just run out, and the toolkit may hold locks that will
// never be released, so nothing else is attempted.
[[noreturn]] void endOutOfMemory(const QByteArray& line) {
    [[maybe_unused]] const ssize_t written =
        ::write(STDERR_FILENO, line.constData(), static_cast<std::size_t>(line.size()));
    ::_exit(someFailed);
}

QByteArray outOfMemoryLine() {
    return QStringLiteral("%1: %2\n")
        .arg(programName,
             QCoreApplication::translate(
                 "Main", "out of memory: the program stopped. Labels already under their names "
                         "are whole; close other programs or make the batch smaller, and run "
                         "it again"))
        .toUtf8();
}

int usage(const QString& message) {
    writeToStderr(message);
    writeToStderr(QCoreApplication::translate("Main", "Run %1 --help for usage.").arg(programName));
    return usageError;
}

int makeOne(const cli::Invocation& run) {
    const label::batch::OutputRules& rules = run.rules;
    // What the options say is the user's to fix; what is in the way on disk is not.
    const std::variant<label::batch::CheckedLabel, QString> checked =
        label::batch::checkValues(run.single, rules);
    if (const auto* problem = std::get_if<QString>(&checked)) {
        return usage(*problem);
    }
    const auto& label = std::get<label::batch::CheckedLabel>(checked);
    if (const std::optional<QString> problem = label::batch::checkDestination(label, rules)) {
        writeToStderr(*problem);
        return someFailed;
    }
    // One file: flushing it and its folder waits for this label alone, where a flush of the
    // filesystem would also wait for whatever else is being written to the disk.
    std::optional<label::batch::FolderSync> durable;
    if (!label.standardOutput) {
        durable.emplace(std::vector<QString>{QFileInfo(label.path).path()},
                        label::batch::FolderSync::Scope::Folder);
    }
    try {
        // Only the one background this label needs: decoding all five is start-up time.
        platform::Canvas canvas;
        const std::vector<label::Overrun> overruns =
            label::batch::drawAndWrite(label, label::batch::canvasBackground(label.background),
                                       canvas, rules, label::batch::Flush::Now);
        if (!run.quiet) {
            for (const QString& line : label::batch::describeOverruns(overruns)) {
                writeToStderr(label::batch::warningLine(line));
            }
        }
    } catch (const platform::Failure& failure) {
        writeToStderr(failure.description());
        return someFailed;
    }
    if (!durable) {
        return allWritten;
    }
    const std::vector<QString> unsynced = durable->finish();
    for (const QString& problem : unsynced) {
        writeToStderr(problem);
    }
    return unsynced.empty() ? allWritten : someFailed;
}

int makeMany(const cli::Invocation& run) {
    QElapsedTimer clock;
    clock.start();
    std::variant<label::batch::CsvInput, QString> opened = label::batch::openCsv(run.csv);
    if (const auto* problem = std::get_if<QString>(&opened)) {
        return usage(*problem);
    }
    const label::batch::CsvInput csv = std::get<label::batch::CsvInput>(std::move(opened));
    const QString& shownName = csv.shownName;
    const bool quiet = run.quiet;
    std::variant<label::batch::BatchResult, QString> outcome;
    {
        // Each row's message as soon as the row is done, so a long batch shows its problems
        // while it runs.
        cli::ProgressBar bar(stderr);
        label::batch::RowReport rows(shownName, quiet, writeToStderr, &bar);
        label::batch::BatchReport report;
        report.rowFailed = [&rows](const label::batch::RowError& error) { rows.failed(error); };
        if (!quiet) {
            report.rowWarned = [&rows](const label::batch::RowError& room) { rows.warned(room); };
        }
        report.progress = [&rows](const label::batch::BatchProgress& progress) {
            rows.progress(progress);
        };
        const QByteArray outOfMemory = outOfMemoryLine();
        report.outOfMemory = [&outOfMemory] { endOutOfMemory(outOfMemory); };
        outcome = label::batch::runBatch(csv.source(), csv.size, run.reading, run.rules, run.jobs,
                                         report);
    }
    if (const auto* problem = std::get_if<QString>(&outcome)) {
        return usage(QStringLiteral("%1: %2").arg(shownName, *problem));
    }
    const auto& result = std::get<label::batch::BatchResult>(outcome);
    if (!result.stopped.isEmpty()) {
        writeToStderr(QStringLiteral("%1: %2").arg(shownName, result.stopped));
    }
    for (const QString& problem : result.unsynced) {
        writeToStderr(problem);
    }
    if (!quiet) {
        const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        writeToStderr(QCoreApplication::translate("Main", "%1 written, %2 failed, %3 s")
                          .arg(result.written)
                          .arg(result.failed)
                          .arg(QString::number(seconds, 'f', 1)));
    }
    return result.failed == 0 && result.stopped.isEmpty() && result.unsynced.empty() ? allWritten
                                                                                     : someFailed;
}

int makeSheets(const cli::Invocation& run) {
    label::jobs::SheetJob job{run.sheet,  run.output, run.rules,  std::nullopt,
                              run.single, run.quiet,  run.reading};
    if (run.mode == cli::Mode::SheetBatch) {
        job.csv = run.csv;
    }
    cli::ProgressBar bar(stderr);
    job.progress = &bar;
    const std::variant<label::jobs::SheetReport, QString> ran =
        label::jobs::runSheets(job, writeToStderr);
    if (const auto* problem = std::get_if<QString>(&ran)) {
        return usage(*problem);
    }
    const auto& report = std::get<label::jobs::SheetReport>(ran);
    if (!report.failure.isEmpty()) {
        writeToStderr(report.failure);
    }
    if (!report.summary.isEmpty() && !run.quiet) {
        writeToStderr(report.summary);
    }
    return report.allWritten ? allWritten : someFailed;
}

// Labels sent to a print server instead of written.
int sendToPrinter(const cli::Invocation& run) {
    const bool quiet = run.quiet;
    cli::PrintVoice voice;
    voice.error = writeToStderr;
    voice.warning = [quiet](const QString& line) {
        if (!quiet) {
            writeToStderr(label::batch::warningLine(line));
        }
    };
    voice.summary = [quiet](const QString& line) {
        if (!quiet) {
            writeToStderr(line);
        }
    };
    voice.progress =
        !quiet && (run.mode == cli::Mode::PrintBatch || run.mode == cli::Mode::PrintSheetBatch);
    const std::variant<bool, QString> sent = cli::runPrint(cli::printRunOf(run), voice);
    if (const auto* problem = std::get_if<QString>(&sent)) {
        return usage(*problem);
    }
    return std::get<bool>(sent) ? allWritten : someFailed;
}

int run(const QStringList& arguments) {
    const std::variant<cli::Invocation, cli::Printout, cli::UsageError> read =
        cli::readInvocation(arguments, ::isatty(STDOUT_FILENO) == 1);
    // What the command line's reading passed over comes first, as it may explain what follows.
    if (!cli::quietAsked(arguments)) {
        std::visit(
            [](const auto& result) {
                for (const QString& warning : result.warnings) {
                    writeToStderr(label::batch::warningLine(warning));
                }
            },
            read);
    }
    if (const auto* error = std::get_if<cli::UsageError>(&read)) {
        return usage(error->message);
    }
    if (const auto* printout = std::get_if<cli::Printout>(&read)) {
        std::fputs(printout->text.toUtf8().constData(), stdout);
        return allWritten;
    }
    const auto& invocation = std::get<cli::Invocation>(read);
    switch (invocation.mode) {
    case cli::Mode::Label:
        return makeOne(invocation);
    case cli::Mode::Batch:
        return makeMany(invocation);
    case cli::Mode::Sheet:
    case cli::Mode::SheetBatch:
        return makeSheets(invocation);
    case cli::Mode::PrintLabel:
    case cli::Mode::PrintBatch:
    case cli::Mode::PrintSheet:
    case cli::Mode::PrintSheetBatch:
        return sendToPrinter(invocation);
    }
    return usageError;
}

// Japanese for a Japanese locale, English otherwise; Qt's own texts (option errors, the
// headings of --help) follow.
void useTheUsersLanguage(QCoreApplication& app) {
    if (QLocale::system().language() != QLocale::Japanese) {
        return;
    }
    auto* own = new QTranslator(&app);
    if (own->load(QStringLiteral(":/i18n/velmora-label_ja.qm"))) {
        QCoreApplication::installTranslator(own);
    }
    auto* qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
    }
}

// The toolkit's own notices (a missing runtime folder, say) are not errors of this program.
void onlyCritical(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        writeToStderr(message);
    }
}

// Every label is on the disk and every message written by now. Tearing the toolkit down would
// only cost time: its font database would set up the font configuration just to release it,
// most of what a short run like --version spends.
[[noreturn]] void exitWithoutTearDown(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    // The leak check would otherwise run at a normal exit only.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

} // namespace

int main(int argc, char** argv) {
    // Over a file-size limit a write then fails with EFBIG and becomes that label's error, where
    // the signal would end the whole batch without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // Started with standard input closed, its number would go to the first file the toolkit
    // opens, and "--batch -" would read that.
    if (::fcntl(STDIN_FILENO, F_GETFD) == -1 && errno == EBADF) {
        ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    platform::dropRuntimeFolderNotice();
    // Known before the toolkit starts, which is when it says most of what a quiet run must not.
    if (cli::quietAsked(arguments)) {
        qInstallMessageHandler(onlyCritical);
    }
    cli::prepareStart(argc, argv);
    // No display is needed to draw on an image; without this the toolkit would look for one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(programName);
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                                .arg(platform::version::major)
                                                .arg(platform::version::minor)
                                                .arg(platform::version::revision));
    useTheUsersLanguage(app);
    cli::removeScratchFilesOnStop();
    // The same faces as the editor's, or the pixels would differ.
    platform::fonts::installSubstitutions();
    const QByteArray outOfMemory = outOfMemoryLine();
    try {
        exitWithoutTearDown(run(QCoreApplication::arguments()));
    } catch (const std::bad_alloc&) {
        endOutOfMemory(outOfMemory);
    }
}
