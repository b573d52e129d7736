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

#include <cstdio>
#include <cstdlib>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int allWritten = 0;
constexpr int someFailed = 1;
constexpr int usageError = 2;

const QString programName = QStringLiteral("velmora-label");

void say(const QString& message) {
    // One line per problem, so the messages can be filtered by line.
    const QString line = QString(message).replace(u'\n', u' ');
    std::fputs(QStringLiteral("%1: %2\n").arg(programName, line).toUtf8().constData(), stderr);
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

QString durability() {
    return QCoreApplication::translate(
        "velmora-label",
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
    // One file: flushing it and its folder waits for this label alone, where a flush of the
    // filesystem would also wait for whatever else is being written to the disk.
    cli::FolderSync durable({QFileInfo(label.path).path()}, cli::FolderSync::Scope::Folder);
    try {
        // Only the one background this label needs: decoding all five is start-up time.
        platform::Canvas canvas;
        cli::make(label, cli::canvasBackground(label.background), canvas, rules.replace,
                  cli::Flush::Now);
    } catch (const platform::Failure& failure) {
        say(failure.description());
        return someFailed;
    }
    const std::vector<QString> unsynced = durable.finish();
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
    QFile csv(csvPath);
    if (!csv.open(QIODevice::ReadOnly)) {
        return usage(
            QStringLiteral("CSV ファイル「%1」を開けません（%2）。名前と権限を確かめてください。")
                .arg(csvPath, csv.errorString()));
    }
    const std::variant<cli::BatchFile, QString> file = cli::parseBatch(csv.readAll());
    if (const auto* problem = std::get_if<QString>(&file)) {
        return usage(QStringLiteral("%1: %2").arg(csvPath, *problem));
    }
    cli::BatchResult result;
    {
        cli::ProgressBar bar(stderr);
        result = cli::runBatch(std::get<cli::BatchFile>(file), rules, jobs,
                               [&bar](int done, int total) { bar.show(done, total); });
    }
    for (const cli::RowError& error : result.errors) {
        say(QStringLiteral("%1:%2: %3").arg(csvPath).arg(error.line).arg(error.message));
    }
    for (const QString& problem : result.unsynced) {
        say(problem);
    }
    if (result.errors.empty()) {
        return result.unsynced.empty() ? allWritten : someFailed;
    }
    say(QStringLiteral("%1 枚を書き出し、%2 行は書き出せませんでした。"
                       " / %1 written, %2 rows failed.")
            .arg(result.written)
            .arg(result.errors.size()));
    return someFailed;
}

int run(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(description() + QStringLiteral("\n\n") + durability());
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
    const int status = run(QCoreApplication::arguments());
    leave(status);
}
