// velmora-label: makes labels like the editor's 出力 without a window, one from options or many
// from a CSV file.
#include "batch.h"
#include "label_order.h"
#include "output_file.h"
#include "print_options.h"
#include "progress.h"
#include "room_messages.h"
#include "sheet_command.h"
#include "stock_options.h"

#include <canvas.h>
#include <failure.h>
#include <fonts.h>
#include <version.h>

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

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

void say(const QString& message) {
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
                 "Options", "out of memory: the program stopped. Labels already under their names "
                            "are whole; close other programs or make the batch smaller, and run "
                            "it again"))
        .toUtf8();
}

QString warning(const QString& message) {
    return QCoreApplication::translate("Options", "warning: %1").arg(message);
}

int usage(const QString& message) {
    say(message);
    say(QCoreApplication::translate("Options", "Run %1 --help for usage.").arg(programName));
    return usageError;
}

struct Options {
    QCommandLineOption help{{"h", "help"},
                            QCoreApplication::translate("Options", "Show this help and exit.")};
    QCommandLineOption version{
        {"v", "version"}, QCoreApplication::translate("Options", "Show the version and exit.")};
    QCommandLineOption background{
        {"b", "background"},
        QCoreApplication::translate("Options", "Background number 0-4 (default 0)."),
        "N"};
    QCommandLineOption number{
        "number", QCoreApplication::translate("Options", "Number (up to 3 characters)."), "TEXT"};
    QCommandLineOption line1{
        "line1", QCoreApplication::translate("Options", "Line 1 (up to 30 characters)."), "TEXT"};
    QCommandLineOption line2{
        "line2", QCoreApplication::translate("Options", "Line 2 (up to 75 characters)."), "TEXT"};
    QCommandLineOption line3{
        "line3", QCoreApplication::translate("Options", "Line 3 (up to 75 characters)."), "TEXT"};
    QCommandLineOption output{
        {"o", "output"},
        QCoreApplication::translate("Options", "File to write; - writes to standard output."),
        "FILE"};
    QCommandLineOption batch{
        "batch",
        QCoreApplication::translate(
            "Options", "Make one label per row of a CSV file; - reads standard input."),
        "CSV"};
    QCommandLineOption outDir{
        "out-dir",
        QCoreApplication::translate(
            "Options", "Folder for relative output names, made when missing (default: current "
                       "folder)."),
        "DIR"};
    QCommandLineOption allowOutside{
        "allow-outside",
        QCoreApplication::translate(
            "Options", "Let the CSV name outputs outside --out-dir (absolute or with ..).")};
    QCommandLineOption jobs{
        {"j", "jobs"},
        QCoreApplication::translate("Options",
                                    "Labels made at once (default: number of CPUs; at most 64)."),
        "N"};
    QCommandLineOption format{
        "format",
        QCoreApplication::translate("Options", "Format bmp or png (default: by the extension)."),
        "FORMAT"};
    QCommandLineOption force{{"f", "force"},
                             QCoreApplication::translate("Options", "Replace files that exist.")};
    QCommandLineOption strict{
        "strict", QCoreApplication::translate(
                      "Options", "Fail a label whose text runs off its room on the artwork.")};
    QCommandLineOption quiet{{"q", "quiet"},
                             QCoreApplication::translate("Options",
                                                         "Print nothing but errors: no progress, "
                                                         "warnings or summary.")};
};

QString description() {
    return QCoreApplication::translate(
               "Options",
               "Makes 284x58 labels with the same pixels as the editor's export.\n"
               "\n"
               "  %1 [--background N] [--number T] [--line1 T] [--line2 T] [--line3 T] -o FILE\n"
               "  %1 --batch labels.csv [--out-dir DIR] [--jobs N]\n"
               "  %1 --batch labels.csv --sheet A4 [--crop-marks] -o labels.pdf\n"
               "  %1 --batch labels.csv --template Avery:L7160 [--first N] [--copies N] -o "
               "labels.pdf\n"
               "\n"
               "An omitted text is the editor's default. The CSV is UTF-8 (BOM allowed) with a\n"
               "header row naming background,number,line1,line2,line3,output in any order\n"
               "(output required, the others default when left out). A line break inside\n"
               "quotes breaks the label's line. Outputs may name sub-folders, which are made\n"
               "as needed; they must lie inside --out-dir unless --allow-outside is given.\n"
               "\n"
               "The format follows the extension .bmp/.png (none: BMP) or --format. Over-long\n"
               "texts are not cut: that label fails. -o - writes the label to standard output,\n"
               "which must not be a terminal. A text whose ink runs off its room on the\n"
               "artwork (the number past the stripes, a line past the bar) gives a warning;\n"
               "with --strict that label fails. A batch ends with a summary line.\n"
               "\n"
               "Exit status: 0 every label written; 1 some label could not be made or\n"
               "written; 2 usage error (unknown option, bad option value, unreadable CSV\n"
               "file or header).")
        .arg(programName);
}

QString durability() {
    return QCoreApplication::translate(
        "Options",
        "Exit status 0 means every label written is on the disk, contents and name: a single\n"
        "label is flushed with its folder before the program ends, a batch with one flush of\n"
        "each filesystem it wrote to. A label that could not be made durable is named and\n"
        "the exit status is 1.");
}

std::optional<cli::Format> parseFormat(const QString& text) {
    if (text.compare(u"bmp", Qt::CaseInsensitive) == 0) {
        return cli::Format::Bmp;
    }
    if (text.compare(u"png", Qt::CaseInsensitive) == 0) {
        return cli::Format::Png;
    }
    return std::nullopt;
}

// The one label the command line describes.
cli::LabelOrder orderFromOptions(const QCommandLineParser& parser, const Options& options) {
    cli::LabelOrder order;
    order.output = parser.value(options.output);
    if (parser.isSet(options.background)) {
        order.background = parser.value(options.background);
    }
    const std::array itemOptions{&options.number, &options.line1, &options.line2, &options.line3};
    for (const label::TextItemLayout& layout : label::textItems) {
        const QCommandLineOption& option = *itemOptions[static_cast<std::size_t>(layout.item)];
        if (parser.isSet(option)) {
            label::textOf(order.texts, layout.item) = parser.value(option);
        }
    }
    return order;
}

int makeOne(const QCommandLineParser& parser, const Options& options,
            const cli::OutputRules& rules) {
    if (!parser.isSet(options.output)) {
        return usage(QCoreApplication::translate("Options", "give the file to write with -o FILE"));
    }
    const cli::LabelOrder order = orderFromOptions(parser, options);
    // What the options say is the user's to fix; what is in the way on disk is not.
    const std::variant<cli::CheckedLabel, QString> checked = cli::checkValues(order, rules);
    if (const auto* problem = std::get_if<QString>(&checked)) {
        return usage(*problem);
    }
    const auto& label = std::get<cli::CheckedLabel>(checked);
    if (label.standardOutput && ::isatty(STDOUT_FILENO) == 1) {
        return usage(QCoreApplication::translate(
            "Options", "will not write a picture to a terminal; redirect standard output to a "
                       "file or a pipe"));
    }
    if (const std::optional<QString> problem = cli::checkDestination(label, rules)) {
        say(*problem);
        return someFailed;
    }
    // One file: flushing it and its folder waits for this label alone, where a flush of the
    // filesystem would also wait for whatever else is being written to the disk.
    std::optional<cli::FolderSync> durable;
    if (!label.standardOutput) {
        durable.emplace(std::vector<QString>{QFileInfo(label.path).path()},
                        cli::FolderSync::Scope::Folder);
    }
    try {
        // Only the one background this label needs: decoding all five is start-up time.
        platform::Canvas canvas;
        const std::vector<label::Overrun> overruns = cli::make(
            label, cli::canvasBackground(label.background), canvas, rules, cli::Flush::Now);
        if (!parser.isSet(options.quiet)) {
            for (const QString& line : cli::describeOverruns(overruns)) {
                say(warning(line));
            }
        }
    } catch (const platform::Failure& failure) {
        say(failure.description());
        return someFailed;
    }
    if (!durable) {
        return allWritten;
    }
    const std::vector<QString> unsynced = durable->finish();
    for (const QString& problem : unsynced) {
        say(problem);
    }
    return unsynced.empty() ? allWritten : someFailed;
}

int makeMany(const QCommandLineParser& parser, const Options& options,
             const cli::OutputRules& rules) {
    QElapsedTimer clock;
    clock.start();
    int jobs = QThread::idealThreadCount();
    if (parser.isSet(options.jobs)) {
        bool ok = false;
        jobs = parser.value(options.jobs).toInt(&ok);
        if (!ok || jobs < 1) {
            return usage(
                QCoreApplication::translate("Options", "--jobs takes a number of 1 or more"));
        }
    }
    const QString csvPath = parser.value(options.batch);
    const bool fromStandardInput = csvPath == u"-";
    QFile csv;
    const bool opened = fromStandardInput
                            ? csv.open(stdin, QIODevice::ReadOnly)
                            : (csv.setFileName(csvPath), csv.open(QIODevice::ReadOnly));
    if (!opened) {
        return usage(QCoreApplication::translate(
                         "Options", "cannot open the CSV file '%1' (%2); check its name and "
                                    "permissions")
                         .arg(csvPath, csv.errorString()));
    }
    const qint64 size = csv.isSequential() ? -1 : csv.size();
    const QString shownName =
        fromStandardInput ? QCoreApplication::translate("Options", "(standard input)") : csvPath;
    const bool quiet = parser.isSet(options.quiet);
    std::variant<cli::BatchResult, QString> outcome;
    {
        std::optional<cli::ProgressBar> bar;
        if (!quiet) {
            bar.emplace(stderr);
        }
        // Each row's message as soon as the row is done, so a long batch shows its problems
        // while it runs.
        const auto sayRow = [&](const cli::RowError& row, const QString& text) {
            if (bar) {
                bar->interrupt();
            }
            say(QStringLiteral("%1:%2: %3").arg(shownName).arg(row.line).arg(text));
        };
        cli::BatchReport report;
        report.rowFailed = [&](const cli::RowError& error) { sayRow(error, error.message); };
        if (!quiet) {
            report.rowWarned = [&](const cli::RowError& room) {
                sayRow(room, warning(room.message));
            };
        }
        report.progress = [&bar](qint64 done, qint64 total) {
            if (bar) {
                bar->show(done, total);
            }
        };
        const QByteArray outOfMemory = outOfMemoryLine();
        report.outOfMemory = [&outOfMemory] { endOutOfMemory(outOfMemory); };
        outcome = cli::runBatch(cli::readDescriptor(csv.handle()), size, rules, jobs, report);
    }
    if (const auto* problem = std::get_if<QString>(&outcome)) {
        return usage(QStringLiteral("%1: %2").arg(shownName, *problem));
    }
    const auto& result = std::get<cli::BatchResult>(outcome);
    if (!result.stopped.isEmpty()) {
        say(QStringLiteral("%1: %2").arg(shownName, result.stopped));
    }
    for (const QString& problem : result.unsynced) {
        say(problem);
    }
    if (!quiet) {
        const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        say(QCoreApplication::translate("Options", "%1 written, %2 failed, %3 s")
                .arg(result.written)
                .arg(result.failed)
                .arg(QString::number(seconds, 'f', 1)));
    }
    return result.failed == 0 && result.stopped.isEmpty() && result.unsynced.empty() ? allWritten
                                                                                     : someFailed;
}

QList<QCommandLineOption> labelOptions(const Options& options) {
    return {options.background, options.number, options.line1,
            options.line2,      options.line3,  options.output};
}

void addOptions(QCommandLineParser& parser, const Options& options) {
    parser.addOptions({options.help, options.version});
    parser.addOptions(labelOptions(options));
    parser.addOptions({options.batch, options.outDir, options.allowOutside, options.jobs,
                       options.format, options.force, options.strict, options.quiet});
}

int makeSheets(const QCommandLineParser& parser, const Options& options,
               const cli::SheetRequest& request, const cli::OutputRules& rules) {
    for (const QCommandLineOption* option : {&options.jobs, &options.format}) {
        if (parser.isSet(*option)) {
            return usage(
                QCoreApplication::translate("SheetCommand", "--%1 does not go with a PDF sheet")
                    .arg(option->names().constLast()));
        }
    }
    if (!parser.isSet(options.output) || parser.value(options.output).isEmpty()) {
        return usage(QCoreApplication::translate(
            "SheetCommand", "give the PDF to write with -o FILE, or -o - for the standard output"));
    }
    if (parser.value(options.output) == u"-" && ::isatty(STDOUT_FILENO) == 1) {
        return usage(QCoreApplication::translate(
            "Options", "will not write a picture to a terminal; redirect standard output to a "
                       "file or a pipe"));
    }
    cli::SheetJob job{request, parser.value(options.output), rules, std::nullopt, {}};
    if (parser.isSet(options.batch)) {
        for (const QCommandLineOption* option : {&options.background, &options.number,
                                                 &options.line1, &options.line2, &options.line3}) {
            if (parser.isSet(*option)) {
                return usage(QCoreApplication::translate(
                                 "Options", "--%1 cannot go with --batch; use a CSV column")
                                 .arg(option->names().constLast()));
            }
        }
        job.csv = parser.value(options.batch);
    } else {
        job.single = orderFromOptions(parser, options);
    }
    const std::variant<cli::SheetReport, QString> ran = cli::runSheets(job);
    if (const auto* problem = std::get_if<QString>(&ran)) {
        return usage(*problem);
    }
    const auto& report = std::get<cli::SheetReport>(ran);
    for (const QString& problem : report.problems) {
        say(problem);
    }
    if (!report.summary.isEmpty() && !parser.isSet(options.quiet)) {
        say(report.summary);
    }
    return report.allWritten ? allWritten : someFailed;
}

// --list-templates [WORD]: the catalogue's usable templates, one a line.
int listTemplates(const QStringList& words) {
    if (words.size() > 1) {
        return usage(QCoreApplication::translate(
                         "Options", "--list-templates takes one word to look for, not '%1'")
                         .arg(words.join(u' ')));
    }
    const QString word = words.value(0);
    const QStringList lines = cli::templateListing(word);
    for (const QString& line : lines) {
        std::fputs(qUtf8Printable(line + u'\n'), stdout);
    }
    if (lines.isEmpty()) {
        say(word.isEmpty()
                ? QCoreApplication::translate("Options",
                                              "no template catalogue is installed (the package "
                                              "glabels-data) and you have no templates of your "
                                              "own in ~/.glabels")
                : QCoreApplication::translate("Options", "no template's name or description "
                                                         "holds '%1'")
                      .arg(word));
        return someFailed;
    }
    return allWritten;
}

int run(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(description() + QStringLiteral("\n\n") + durability());
    const Options options;
    addOptions(parser, options);
    const cli::PrintOptions printOptions;
    parser.addOptions(printOptions.all());

    if (!parser.parse(arguments)) {
        return usage(parser.errorText());
    }
    if (parser.isSet(options.help)) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        return allWritten;
    }
    if (parser.isSet(options.version)) {
        std::printf("%s %s\n", qUtf8Printable(programName),
                    qUtf8Printable(QCoreApplication::applicationVersion()));
        return allWritten;
    }
    if (parser.isSet(printOptions.listTemplates)) {
        return listTemplates(parser.positionalArguments());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usage(QCoreApplication::translate(
                         "Options", "unexpected argument '%1'; pass texts with --line1 etc.")
                         .arg(parser.positionalArguments().join(u' ')));
    }

    cli::OutputRules rules;
    rules.replace = parser.isSet(options.force);
    rules.strict = parser.isSet(options.strict);
    if (parser.isSet(options.format)) {
        rules.format = parseFormat(parser.value(options.format));
        if (!rules.format) {
            return usage(QCoreApplication::translate("Options", "--format takes bmp or png"));
        }
    }
    if (parser.isSet(options.outDir)) {
        const QString dir = parser.value(options.outDir);
        if (!QDir().mkpath(dir)) {
            return usage(QCoreApplication::translate(
                             "Options", "cannot create the output folder '%1'; check its name "
                                        "and permissions")
                             .arg(dir));
        }
        rules.base = QDir(dir);
    }

    const std::variant<std::optional<cli::SheetRequest>, QString> sheet =
        cli::sheetRequest(parser, printOptions, parser.value(options.output));
    if (const auto* problem = std::get_if<QString>(&sheet)) {
        return usage(*problem);
    }
    if (const auto& request = std::get<std::optional<cli::SheetRequest>>(sheet)) {
        return makeSheets(parser, options, *request, rules);
    }
    const std::variant<int, QString> scale = cli::bitmapScale(parser, printOptions);
    if (const auto* problem = std::get_if<QString>(&scale)) {
        return usage(*problem);
    }
    rules.scale = std::get<int>(scale);

    const bool batch = parser.isSet(options.batch);
    if (batch) {
        for (const QCommandLineOption& option : labelOptions(options)) {
            if (parser.isSet(option)) {
                return usage(QCoreApplication::translate(
                                 "Options", "--%1 cannot go with --batch; use a CSV column")
                                 .arg(option.names().constLast()));
            }
        }
        // A CSV may come from anyone; what the user typed is theirs.
        rules.confined = !parser.isSet(options.allowOutside);
        return makeMany(parser, options, rules);
    }
    if (parser.isSet(options.jobs)) {
        return usage(QCoreApplication::translate("Options", "--jobs goes with --batch"));
    }
    return makeOne(parser, options, rules);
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
        say(message);
    }
}

// Known before the toolkit starts, which is when it says most of what a quiet run must not.
bool quietAsked(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QCommandLineParser parser;
    const Options options;
    addOptions(parser, options);
    parser.parse(arguments);
    return parser.isSet(options.quiet);
}

// Every label is on the disk and every message written by now. Tearing the toolkit down would
// only cost time: its font database would set up the font configuration just to release it,
// most of what a short run like --version spends.
[[noreturn]] void leave(int status) {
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
    if (quietAsked(argc, argv)) {
        qInstallMessageHandler(onlyCritical);
    }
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
    // The same faces as the editor's, or the pixels would differ.
    platform::fonts::installSubstitutions();
    const QByteArray outOfMemory = outOfMemoryLine();
    try {
        leave(run(QCoreApplication::arguments()));
    } catch (const std::bad_alloc&) {
        endOutOfMemory(outOfMemory);
    }
}
