// velmora-label: makes labels like the editor's 出力 without a window, one from options or many
// from a CSV file.
#include "batch.h"
#include "label_order.h"
#include "output_file.h"
#include "progress.h"

#include <canvas.h>
#include <failure.h>
#include <fonts.h>
#include <version.h>

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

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
                 "main", "Out of memory: the program stopped. Labels already under their names "
                         "are whole; close other programs or make the batch smaller, and run "
                         "it again."))
        .toUtf8();
}

int usage(const QString& message) {
    say(message);
    say(QStringLiteral("使い方は %1 --help で確かめてください。"
                       " / Run %1 --help for usage.")
            .arg(programName));
    return usageError;
}

struct Options {
    QCommandLineOption background{{"b", "background"},
                                  "背景の番号 0〜4（既定 0）。\nBackground number 0-4 (default 0).",
                                  "N"};
    QCommandLineOption number{"number", "番号（3 文字まで）。\nNumber (up to 3 characters).",
                              "TEXT"};
    QCommandLineOption line1{"line1", "1 行目（30 文字まで）。\nLine 1 (up to 30 characters).",
                             "TEXT"};
    QCommandLineOption line2{"line2", "2 行目（75 文字まで）。\nLine 2 (up to 75 characters).",
                             "TEXT"};
    QCommandLineOption line3{"line3", "3 行目（75 文字まで）。\nLine 3 (up to 75 characters).",
                             "TEXT"};
    QCommandLineOption output{{"o", "output"}, "保存するファイル。\nFile to write.", "FILE"};
    QCommandLineOption batch{"batch",
                             "CSV ファイルのすべての行からラベルを作る。\n"
                             "Make one label per row of a CSV file.",
                             "CSV"};
    QCommandLineOption outDir{"out-dir",
                              "相対の出力名の基準のフォルダー（既定: 現在のフォルダー）。\n"
                              "Folder for relative output names (default: current folder).",
                              "DIR"};
    QCommandLineOption jobs{{"j", "jobs"},
                            "同時に作る数（既定: CPU の数）。\n"
                            "Labels made at once (default: number of CPUs).",
                            "N"};
    QCommandLineOption format{"format",
                              "形式を拡張子によらず決める: bmp か png。\n"
                              "Force the format: bmp or png (default: by extension).",
                              "FORMAT"};
    QCommandLineOption force{{"f", "force"},
                             "既にあるファイルを置き換える。\nReplace files that exist."};
};

QString description() {
    return QStringLiteral(
        "ラベル（284×58 ピクセル）をエディターの「出力」と同じ画素で作ります。\n"
        "Makes 284x58 labels with the same pixels as the editor's export.\n"
        "\n"
        "  velmora-label [--background N] [--number T] [--line1 T] [--line2 T] [--line3 T] -o "
        "FILE\n"
        "  velmora-label --batch labels.csv [--out-dir DIR] [--jobs N]\n"
        "\n"
        "省いた文字はエディターの既定の文字になります。CSV は UTF-8（BOM 可）で、1 行目の見出しに\n"
        "background,number,line1,line2,line3,output を好きな順に書きます（output は必須、\n"
        "ほかの列は省くと既定）。引用符の中の改行はラベルの改行になります。\n"
        "An omitted text is the editor's default. The CSV is UTF-8 (BOM allowed) with a header\n"
        "row naming background,number,line1,line2,line3,output in any order (output required,\n"
        "others default when left out). A line break inside quotes breaks the label's line.\n"
        "\n"
        "形式は拡張子 .bmp/.png（拡張子なしは BMP）か --format で決まります。長すぎる文字は\n"
        "切り詰めず、その行を失敗にします。\n"
        "The format follows the extension .bmp/.png (none: BMP) or --format. Over-long texts\n"
        "are not cut: that row fails.\n"
        "\n"
        "終了コード / exit status: 0 すべて書き出した / all written, 1 書き出せない行があった /\n"
        "some rows failed, 2 使い方の誤り / usage error.");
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

int makeOne(const QCommandLineParser& parser, const Options& options,
            const cli::OutputRules& rules) {
    if (!parser.isSet(options.output)) {
        return usage(QStringLiteral("保存するファイルを -o FILE で指定してください。"
                                    " / Give the file to write with -o FILE."));
    }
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
    const std::variant<cli::CheckedLabel, QString> checked = cli::check(order, rules);
    if (const auto* problem = std::get_if<QString>(&checked)) {
        say(*problem);
        return someFailed;
    }
    const auto& label = std::get<cli::CheckedLabel>(checked);
    try {
        // Only the one background this label needs: decoding all five is start-up time.
        platform::Canvas canvas;
        cli::make(label, cli::canvasBackground(label.background), canvas, rules.replace);
    } catch (const platform::Failure& failure) {
        say(failure.description());
        return someFailed;
    }
    const std::vector<QString> unsynced = cli::syncFolders({QFileInfo(label.path).path()});
    for (const QString& problem : unsynced) {
        say(problem);
    }
    return unsynced.empty() ? allWritten : someFailed;
}

int makeMany(const QCommandLineParser& parser, const Options& options,
             const cli::OutputRules& rules) {
    int jobs = QThread::idealThreadCount();
    if (parser.isSet(options.jobs)) {
        bool ok = false;
        jobs = parser.value(options.jobs).toInt(&ok);
        if (!ok || jobs < 1) {
            return usage(QStringLiteral("--jobs には 1 以上の数を指定してください。"
                                        " / --jobs takes a number of 1 or more."));
        }
    }
    const QString csvPath = parser.value(options.batch);
    const bool fromStandardInput = csvPath == u"-";
    QFile csv;
    const bool opened = fromStandardInput
                            ? csv.open(stdin, QIODevice::ReadOnly)
                            : (csv.setFileName(csvPath), csv.open(QIODevice::ReadOnly));
    if (!opened) {
        return usage(
            QStringLiteral("CSV ファイル「%1」を開けません（%2）。名前と権限を確かめてください。")
                .arg(csvPath, csv.errorString()));
    }
    // Read straight from the descriptor: a pipe or a device gives what it has, and nothing is
    // buffered twice.
    const int fd = csv.handle();
    const auto source = [fd](char* buffer, qint64 size, QString& error) -> qint64 {
        while (true) {
            const ssize_t got = ::read(fd, buffer, static_cast<std::size_t>(size));
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // A pipe another program left non-blocking: wait for it as a blocking one would.
                pollfd ready{fd, POLLIN, 0};
                ::poll(&ready, 1, -1);
                continue;
            }
            if (got >= 0 || errno != EINTR) {
                if (got < 0) {
                    error = QString::fromLocal8Bit(std::strerror(errno));
                }
                return got;
            }
        }
    };
    const qint64 size = csv.isSequential() ? -1 : csv.size();
    const QString shownName =
        fromStandardInput ? QCoreApplication::translate("main", "(standard input)") : csvPath;
    std::variant<cli::BatchResult, QString> outcome;
    {
        cli::ProgressBar bar(stderr);
        const QByteArray outOfMemory = outOfMemoryLine();
        const cli::BatchReport report{
            [&](const cli::RowError& error) {
                bar.interrupt();
                say(QStringLiteral("%1:%2: %3").arg(shownName).arg(error.line).arg(error.message));
            },
            [&bar](qint64 done, qint64 total) { bar.show(done, total); },
            [&outOfMemory] { endOutOfMemory(outOfMemory); }};
        outcome = cli::runBatch(source, size, rules, jobs, report);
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
    if (result.failed == 0 && result.stopped.isEmpty()) {
        return result.unsynced.empty() ? allWritten : someFailed;
    }
    say(QStringLiteral("%1 枚を書き出し、%2 行は書き出せませんでした。"
                       " / %1 written, %2 rows failed.")
            .arg(result.written)
            .arg(result.failed));
    return someFailed;
}

int run(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(description());
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const Options options;
    const QList<QCommandLineOption> labelOptions{options.background, options.number,
                                                 options.line1,      options.line2,
                                                 options.line3,      options.output};
    parser.addOptions(labelOptions);
    parser.addOptions({options.batch, options.outDir, options.jobs, options.format, options.force});

    if (!parser.parse(arguments)) {
        return usage(parser.errorText());
    }
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        return allWritten;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qUtf8Printable(programName),
                    qUtf8Printable(QCoreApplication::applicationVersion()));
        return allWritten;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usage(
            QStringLiteral("余分な引数「%1」があります。文字は --line1 などで渡してください。"
                           " / Unexpected argument; pass texts with --line1 etc.")
                .arg(parser.positionalArguments().join(u' ')));
    }

    cli::OutputRules rules;
    rules.replace = parser.isSet(options.force);
    if (parser.isSet(options.format)) {
        rules.format = parseFormat(parser.value(options.format));
        if (!rules.format) {
            return usage(QStringLiteral("--format には bmp か png を指定してください。"
                                        " / --format takes bmp or png."));
        }
    }
    if (parser.isSet(options.outDir)) {
        const QString dir = parser.value(options.outDir);
        if (!QDir().mkpath(dir)) {
            return usage(QStringLiteral(
                             "出力先のフォルダー「%1」を作れません。名前と権限を確かめてください。")
                             .arg(dir));
        }
        rules.base = QDir(dir);
    }

    const bool batch = parser.isSet(options.batch);
    if (batch) {
        for (const QCommandLineOption& option : labelOptions) {
            if (parser.isSet(option)) {
                return usage(QStringLiteral("--%1 は --batch と一緒には使えません。"
                                            "CSV の列に書いてください。"
                                            " / --%1 cannot go with --batch; use a CSV column.")
                                 .arg(option.names().constLast()));
            }
        }
        return makeMany(parser, options, rules);
    }
    if (parser.isSet(options.jobs)) {
        return usage(
            QStringLiteral("--jobs は --batch と一緒に使います。 / --jobs goes with --batch."));
    }
    return makeOne(parser, options, rules);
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
    // No display is needed to draw on an image; without this the toolkit would look for one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(programName);
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                                .arg(platform::version::major)
                                                .arg(platform::version::minor)
                                                .arg(platform::version::revision));
    // The same faces as the editor's, or the pixels would differ.
    platform::fonts::installSubstitutions();
    const QByteArray outOfMemory = outOfMemoryLine();
    try {
        return run(QCoreApplication::arguments());
    } catch (const std::bad_alloc&) {
        endOutOfMemory(outOfMemory);
    }
}
