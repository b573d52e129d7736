#include "tests/support/test_files.h"
#include "tests/support/velmora_test.h"

#include "label/batch/batch.h"
#include "label/batch/claimed_files.h"
#include "label/batch/csv.h"
#include "label/batch/label_order.h"
#include "label/batch/output_file.h"
#include "label/batch/progress.h"
#include "label/form/form1.h"
#include "label/render/label_layout.h"
#include "label/render/label_renderer.h"
#include "platform/draw/canvas.h"
#include "platform/draw/pictures.h"
#include "platform/window/picturebox.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <fcntl.h>
#include <new>
#include <set>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

using label::LabelTexts;

namespace {

using velmora_test::contents;
using velmora_test::writeFile;

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    QByteArray outBytes;
};

// How the program is started: under another command (a user, a limit), with what on its
// standard input, in the given locale whatever the test's own; `terminal` names a terminal to
// take its standard output instead of a pipe.
struct Launch {
    QStringList prefix{};
    QByteArray input{};
    QString program = QStringLiteral(VELMORA_LABEL_PROGRAM);
    QString lang = QStringLiteral("C");
    QString terminal{};
    QString errorTerminal{}; // takes its standard error instead of a pipe
};

Run runProgram(const QStringList& arguments, const QString& workingDirectory,
               const Launch& launch = {}) {
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("LANG"), launch.lang);
    process.setProcessEnvironment(environment);
    if (!launch.terminal.isEmpty()) {
        process.setStandardOutputFile(launch.terminal);
    }
    if (!launch.errorTerminal.isEmpty()) {
        process.setStandardErrorFile(launch.errorTerminal);
    }
    const QString& program = launch.program;
    if (launch.prefix.isEmpty()) {
        process.start(program, arguments);
    } else {
        process.start(launch.prefix.front(),
                      launch.prefix.mid(1) + QStringList{program} + arguments);
    }
    process.write(launch.input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit) {
        qFatal("velmora-label did not finish: %s", qPrintable(process.errorString()));
    }
    const QByteArray out = process.readAllStandardOutput();
    return {process.exitCode(), QString::fromUtf8(out),
            QString::fromUtf8(process.readAllStandardError()), out};
}

// A terminal for the program to write to, and what it wrote there.
class Terminal {
public:
    Terminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            qFatal("cannot open a terminal: %s", std::strerror(errno));
        }
    }
    ~Terminal() { ::close(master_); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    QString name() const { return QString::fromLocal8Bit(::ptsname(master_)); }
    // Everything written so far.
    QByteArray written() {
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        QByteArray all;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(master_, buffer, sizeof buffer)) > 0) {
            all.append(buffer, got);
        }
        return all;
    }

private:
    int master_;
};

// Each way a save can fail, with words that only its own explanation uses.
const std::pair<QString, QString> saveFailureWords[] = {
    {"disk full", "The disk is full"},
    {"quota", "disk quota is used up"},
    {"file too large", "file-size limit"},
    {"read-only disk", "is on a read-only disk"},
    {"no permission", "You may not write in the folder"},
    {"name too long", "longer than the filesystem takes"},
    {"path is a folder", "There is a folder under that name"},
    {"input/output error", "disk reported an input/output error"},
};

bool whole(const QString& label) {
    return QImage(label, "BMP").size() == QSize(284, 58);
}

// What the editor's 出力 writes after the user typed the texts, chose the background and
// pressed 更新.
QByteArray editorsFile(int background, const LabelTexts& texts, const QString& path) {
    label::Form1 form;
    form.Show();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        form.findChild<QLineEdit*>(QStringLiteral("Text%1").arg(i + 1))->setText(texts[i]);
    }
    form.findChild<QRadioButton*>(QStringLiteral("Option1(%1)").arg(background))->click();
    form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    platform::savePicture(form.findChild<platform::PictureBox*>("Picture1(5)")->image(), path);
    return contents(path);
}

// The texts the editor's boxes hold as it opens.
LabelTexts editorsStartupTexts() {
    label::Form1 form;
    LabelTexts held;
    for (std::size_t i = 0; i < held.size(); ++i) {
        held[i] = form.findChild<QLineEdit*>(QStringLiteral("Text%1").arg(i + 1))->text();
    }
    return held;
}

// What the editor's 出力 writes when the user only presses 更新 once it has opened.
QByteArray editorsStartupFile(const QString& path) {
    label::Form1 form;
    form.Show();
    form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    platform::savePicture(form.findChild<platform::PictureBox*>("Picture1(5)")->image(), path);
    return contents(path);
}

// The same drawing and writer without the window, for rows the editor cannot take (line breaks).
QByteArray rendererFile(int background, const LabelTexts& texts, const QString& path) {
    platform::Canvas canvas;
    label::drawLabel(canvas, label::backgroundPicture(background), texts);
    platform::savePicture(canvas.image(), path);
    return contents(path);
}

LabelTexts texts(const QString& number, const QString& line1, const QString& line2,
                 const QString& line3) {
    return {number, line1, line2, line3};
}

LabelTexts defaultsWith(label::TextItem item, const QString& text) {
    LabelTexts result = label::defaultTexts();
    label::textOf(result, item) = text;
    return result;
}

// One text given, the others left out, which makes them empty.
LabelTexts onlyWith(label::TextItem item, const QString& text) {
    LabelTexts result{};
    label::textOf(result, item) = text;
    return result;
}

QStringList textOptions(const LabelTexts& values) {
    return {"--number", values[0], "--line1", values[1],
            "--line2",  values[2], "--line3", values[3]};
}

QByteArray csvField(const QString& value) {
    return '"' + value.toUtf8().replace('"', "\"\"") + '"';
}

struct Expected {
    QString name;
    int background = 0;
    LabelTexts texts;
};
using ExpectedFiles = QList<Expected>;

std::set<int> failedLines(const QString& err) {
    static const QRegularExpression pattern(QStringLiteral("labels\\.csv:(\\d+): (?!warning: )"));
    std::set<int> lines;
    for (const auto& match : pattern.globalMatch(err)) {
        lines.insert(match.captured(1).toInt());
    }
    return lines;
}

const QString longLine = QString(75, u'W'); // far wider than the canvas
const QString japanese = QStringLiteral("品番 ラベル テスト");

constexpr QRgb fieldColour = qRgb(0x02, 0x01, 0x01);
constexpr QRgb stripeColour = qRgb(0xF7, 0xF3, 0xF0);

// Where an item's ink belongs, read off the artwork: the bar's full height, and across, the
// bar's inside on the rows of the item's em between a rounded end and the stripes.
QRect roomOnArtwork(const label::TextItemLayout& layout) {
    const QImage art = label::backgroundPicture(0).convertToFormat(QImage::Format_RGB32);
    const int originX = static_cast<int>(layout.x / 15);
    const int firstRow = static_cast<int>(std::floor(layout.y / 15));
    const int endRow = static_cast<int>(std::ceil(layout.y / 15 + layout.points * 96 / 72));
    int left = 0;
    int right = art.width();
    if (layout.item == label::TextItem::Number) {
        for (int y = firstRow; y < endRow; ++y) {
            int x = 0;
            while (art.pixel(x, y) == fieldColour) {
                ++x;
            }
            left = std::max(left, x);
        }
        right = originX;
        while (art.pixel(right, firstRow) != stripeColour) {
            ++right;
        }
    } else {
        left = originX;
        while (art.pixel(left - 1, firstRow) != stripeColour) {
            --left;
        }
        for (int y = firstRow; y < endRow; ++y) {
            int x = art.width();
            while (art.pixel(x - 1, y) == fieldColour) {
                --x;
            }
            right = std::min(right, x);
        }
    }
    return QRect(QPoint(left, 0), QPoint(right - 1, art.height() - 1));
}

// Where the canvas puts a text's ink when no edge clips it: each of its lines printed where
// the canvas would start it, on a black sheet much larger than a label with the label's
// origin moved in by whole pixels.
QRect inkOnOpenSheet(const label::TextItemLayout& layout, const QString& text) {
    constexpr int shift = 100;
    QImage sheet(1400, 400, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    platform::Canvas open(sheet);
    open.setForeColor(qRgb(255, 255, 255));
    open.setFontSize(layout.points);
    platform::Canvas label(label::backgroundPicture(0));
    label.setFontSize(layout.points);
    label.setCurrentX(layout.x);
    label.setCurrentY(layout.y);
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        open.setCurrentX(label.currentX() + shift * 15);
        open.setCurrentY(label.currentY() + shift * 15);
        open.print(line);
        label.print(line); // moves to where the next line starts
    }
    return velmora_test::changedArea(open.image(), sheet).translated(-shift, -shift);
}

// The warning the program should give for the item, computed from its ink and its room;
// empty when the ink stays inside.
QString expectedWarning(label::TextItem item, const QString& text) {
    const label::TextItemLayout& layout = label::textItems[static_cast<std::size_t>(item)];
    const QRect ink = inkOnOpenSheet(layout, text);
    const QRect room = roomOnArtwork(layout);
    const bool number = item == label::TextItem::Number;
    QStringList places;
    const auto add = [&places](int pixels, const char* where) {
        if (pixels > 0) {
            places << QStringLiteral("%1 px %2").arg(pixels).arg(QLatin1String(where));
        }
    };
    add(room.left() - ink.left(), number ? "into the rounded end" : "into the stripes");
    add(room.top() - ink.top(), "above the bar");
    add(ink.right() - room.right(), number ? "into the stripes" : "past the bar");
    add(ink.bottom() - room.bottom(), "below the bar");
    return places.isEmpty()
               ? QString()
               : QStringLiteral("%1 runs %2").arg(cli::itemKey(item), places.join(", "));
}

QStringList linesOf(const QString& text) {
    return text.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

Q_DECLARE_METATYPE(LabelTexts)
Q_DECLARE_METATYPE(ExpectedFiles)
Q_DECLARE_METATYPE(std::set<int>)

class CliTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    QDir dir_;

    void editorCases() {
        QTest::addColumn<int>("background");
        QTest::addColumn<LabelTexts>("texts");
        QTest::addColumn<bool>("omitTexts");
        using label::TextItem;
        QTest::newRow("nothing given: the bare background") << 0 << texts("", "", "", "") << true;
        QTest::newRow("all empty") << 0 << texts("", "", "", "") << false;
        for (int i = 0; i < label::backgroundCount; ++i) {
            QTest::addRow("background %d", i)
                << i << texts("123", "LINE ONE", "LINE TWO", "3") << false;
        }
        QTest::newRow("clipped long line") << 2 << defaultsWith(TextItem::Line2, longLine) << false;
        QTest::newRow("japanese") << 4 << texts("日本語", japanese, japanese, "全角　スペース")
                                  << false;
        // Symbols no label face has, so the toolkit falls back to another face for them.
        QTest::newRow("japanese and symbols")
            << 1
            << texts("★⚙", japanese + QStringLiteral(" ⚙♻✈"), QStringLiteral("→ ☃ 😀"), japanese)
            << false;
    }

private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        dir_ = QDir(folder_->path());
    }
    void cleanup() { folder_.reset(); }

    void bitmapIsTheEditorsFileByteForByte_data() { editorCases(); }
    void bitmapIsTheEditorsFileByteForByte() {
        QFETCH(int, background);
        QFETCH(LabelTexts, texts);
        QFETCH(bool, omitTexts);
        const QByteArray editor = editorsFile(background, texts, dir_.filePath("editor.bmp"));
        QStringList arguments{"--background", QString::number(background), "-o", "cli.bmp"};
        if (!omitTexts) {
            arguments << textOptions(texts);
        }
        const Run run = runProgram(arguments, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(!editor.isEmpty());
        QVERIFY(contents(dir_.filePath("cli.bmp")) == editor);
    }

    // Left out means empty, as in every merge tool: an option not given, a column the file does
    // not have and an empty cell each give an empty text. --editor-texts fills what is left out,
    // never an empty cell, with the texts the editor starts with, and alone it gives the label
    // the editor shows when it opens.
    void leftOutTextsAreEmptyOrTheEditors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("csv"); // empty: the options make the label
        QTest::addColumn<LabelTexts>("shown");
        QTest::addColumn<bool>("asTheEditorOpens");
        const LabelTexts startup = editorsStartupTexts();
        QVERIFY(!startup[1].isEmpty() && !startup[2].isEmpty() && !startup[3].isEmpty());
        const auto startupWith = [&startup](const QString& number, const QString& line1) {
            return texts(number, line1, startup[2], startup[3]);
        };
        const QStringList bitmap{"-o", "out/x.bmp"};
        const QStringList batch{"--batch", "labels.csv", "--out-dir", "out"};
        QTest::newRow("options not given")
            << QStringList{"--number", "47", "--line1", "DECK 12"} + bitmap << QByteArray()
            << texts("47", "DECK 12", "", "") << false;
        QTest::newRow("no text option: the bare background")
            << bitmap << QByteArray() << texts("", "", "", "") << false;
        QTest::newRow("columns the file does not have")
            << batch << QByteArray("number,line1,output\n47,DECK 12,x.bmp\n")
            << texts("47", "DECK 12", "", "") << false;
        QTest::newRow("empty cells")
            << batch << QByteArray("number,line1,line2,line3,output\n47,,,,x.bmp\n")
            << texts("47", "", "", "") << false;
        QTest::newRow("--editor-texts fills the options not given")
            << QStringList{"--editor-texts", "--number", "47"} + bitmap << QByteArray()
            << startupWith("47", startup[1]) << false;
        QTest::newRow("--editor-texts fills the columns the file does not have")
            << batch + QStringList{"--editor-texts"} << QByteArray("number,output\n47,x.bmp\n")
            << startupWith("47", startup[1]) << false;
        QTest::newRow("--editor-texts leaves an empty cell empty")
            << batch + QStringList{"--editor-texts"}
            << QByteArray("number,line1,output\n47,,x.bmp\n") << startupWith("47", "") << false;
        QTest::newRow("--editor-texts alone: the editor's label as it opens")
            << QStringList{"--editor-texts"} + bitmap << QByteArray() << startup << true;
    }
    void leftOutTextsAreEmptyOrTheEditors() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, csv);
        QFETCH(LabelTexts, shown);
        QFETCH(bool, asTheEditorOpens);
        if (!csv.isEmpty()) {
            writeFile(dir_.filePath("labels.csv"), csv);
        }
        QVERIFY(dir_.mkpath("out"));
        const Run run = runProgram(arguments, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QByteArray editor = editorsFile(0, shown, dir_.filePath("editor.bmp"));
        QVERIFY(contents(dir_.filePath("out/x.bmp")) == editor);
        if (asTheEditorOpens) {
            QVERIFY(editorsStartupFile(dir_.filePath("opened.bmp")) == editor);
        }
    }

    // A Japanese spreadsheet saves CSV as CP932: read with --encoding cp932 it gives the labels
    // of its UTF-8 twin, read without it each Japanese row says to give that option, and a
    // byte-order mark means UTF-8 whatever is named.
    void cp932FileGivesItsUtf8TwinsLabels() {
        const QString text = QStringLiteral("number,line1,line2,line3,output\n"
                                            "47,ENGINE ROOM,,,a.bmp\n"
                                            "48,機関室,\"第 12 デッキ、左舷\",～①,b.bmp\n"
                                            "49,ＳＩＣＫ　ＢＡＹ,医務室,,c.bmp\n");
        QStringEncoder toCp932("cp932");
        writeFile(dir_.filePath("utf8.csv"), text.toUtf8());
        writeFile(dir_.filePath("cp932.csv"), toCp932.encode(text));
        writeFile(dir_.filePath("bom.csv"), "\xEF\xBB\xBF" + text.toUtf8());
        QVERIFY(!toCp932.hasError());

        const Run utf8 = runProgram({"--batch", "utf8.csv", "--out-dir", "utf8"}, dir_.path());
        QVERIFY2(utf8.exitCode == 0, qPrintable(utf8.err));
        for (const QString name : {"cp932", "bom"}) {
            const Run twin = runProgram(
                {"--batch", name + ".csv", "--encoding", "cp932", "--out-dir", name}, dir_.path());
            QVERIFY2(twin.exitCode == 0, qPrintable(twin.err));
            for (const char* label : {"a.bmp", "b.bmp", "c.bmp"}) {
                QVERIFY2(contents(dir_.filePath(name + '/' + label)) ==
                             contents(dir_.filePath(QStringLiteral("utf8/") + label)),
                         qPrintable(name + '/' + label));
            }
        }
        QVERIFY(contents(dir_.filePath("utf8/b.bmp")) ==
                rendererFile(0, texts("48", "機関室", "第 12 デッキ、左舷", "～①"),
                             dir_.filePath("reference.bmp")));

        const Run unnamed =
            runProgram({"--batch", "cp932.csv", "--out-dir", "unnamed"}, dir_.path());
        QCOMPARE(unnamed.exitCode, 1);
        const QRegularExpression hint(
            QStringLiteral("^velmora-label: cp932\\.csv:[34]: .*run again with --encoding cp932$"));
        QCOMPARE(linesOf(unnamed.err).filter(hint).size(), 2);
        QCOMPARE(linesOf(unnamed.err).filter(QStringLiteral("cp932.csv:")).size(), 2);
        QVERIFY(dir_.exists("unnamed/a.bmp"));
    }

    // A row that is not CP932 is refused with its line, and only it: every field is decoded
    // afresh, so the rows after it, plain ASCII or Japanese, are written.
    void aBadCp932RowFailsOnlyItself() {
        QStringEncoder toCp932("cp932");
        const QByteArray kanjiRow = toCp932.encode(QStringLiteral("c.bmp,機関室\n"));
        writeFile(dir_.filePath("bad.csv"),
                  "output,line1\na.bmp,\xff\xff\nb.bmp,OK\n" + kanjiRow + "d.bmp,\x81\ne.bmp,E\n");
        const Run run = runProgram(
            {"--batch", "bad.csv", "--encoding", "cp932", "--out-dir", "out"}, dir_.path());
        QCOMPARE(run.exitCode, 1);
        const QStringList refused = linesOf(run.err).filter(QStringLiteral("not Shift_JIS"));
        QCOMPARE(refused.size(), 2);
        QVERIFY2(refused[0].startsWith(u"velmora-label: bad.csv:2: "), qPrintable(run.err));
        QVERIFY2(refused[1].startsWith(u"velmora-label: bad.csv:5: "), qPrintable(run.err));
        QVERIFY(!dir_.exists("out/a.bmp") && !dir_.exists("out/d.bmp"));
        for (const char* written : {"out/b.bmp", "out/c.bmp", "out/e.bmp"}) {
            QVERIFY2(dir_.exists(written), written);
        }
    }

    void encodingIsForACsvFileAndMustBeKnown_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("no CSV file") << QStringList{"--encoding", "cp932", "-o", "x.bmp"}
                                     << "velmora-label: --encoding goes with --batch";
        QTest::newRow("an unknown name")
            << QStringList{"--batch", "x.csv", "--encoding", "klingon"}
            << "velmora-label: --encoding: no character set is called 'klingon'";
    }
    void encodingIsForACsvFileAndMustBeKnown() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        writeFile(dir_.filePath("x.csv"), "output\nx.bmp\n");
        const Run run = runProgram(arguments, dir_.path());
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(said), qPrintable(run.err));
        QVERIFY(!dir_.exists("x.bmp"));
    }

    // Named CP932, bytes that are not CP932 text are not read as something else: the row is
    // refused with its line (past an empty line), and the rows before it are written. The bad
    // row is the file's last, so only its own refusal is looked at.
    void bytesThatAreNotCp932AreRefused_data() {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("a byte no character begins with, 0x80") << QByteArray("\x80");
        QTest::newRow("a byte no character begins with, 0xA0") << QByteArray("\xA0");
        QTest::newRow("a byte no character begins with, 0xFD") << QByteArray("\xFD");
        QTest::newRow("a byte no character begins with, 0xFF") << QByteArray("\xFF");
        QTest::newRow("a lead byte before a space") << QByteArray("\x82 ");
        QTest::newRow("a lead byte before DEL") << QByteArray("\x81\x7F");
        QTest::newRow("a lead byte at the value's end") << QByteArray("\x82");
        QTest::newRow("a pair no character has") << QByteArray("\x85\x40");
        QTest::newRow("a pair no character has, in the middle") << QByteArray("\x82\x43"
                                                                              "CD");
    }
    void bytesThatAreNotCp932AreRefused() {
        QFETCH(const QByteArray, bad);
        QStringEncoder toCp932("cp932");
        const QByteArray good =
            toCp932.encode(QStringLiteral("number,line1,output\n1,機関室,one.bmp\n\n"
                                          "2,医務室,two.bmp\n"));
        QVERIFY(!toCp932.hasError());
        writeFile(dir_.filePath("rows.csv"), good + "3,AB" + bad + ",three.bmp\n");
        const Run run = runProgram(
            {"--batch", "rows.csv", "--encoding", "cp932", "--out-dir", "out"}, dir_.path());
        QCOMPARE(run.exitCode, 1);
        const QStringList named = linesOf(run.err).filter(QStringLiteral("rows.csv:"));
        QCOMPARE(named.size(), 1);
        QVERIFY2(named.first().startsWith(
                     QStringLiteral("velmora-label: rows.csv:5: parts of the row are not ")),
                 qPrintable(run.err));
        QVERIFY2(named.first().contains(QStringLiteral("--encoding")), qPrintable(run.err));
        QVERIFY(dir_.exists("out/one.bmp"));
        QVERIFY(dir_.exists("out/two.bmp"));
        QVERIFY(!dir_.exists("out/three.bmp"));
    }

    // Many threads at once must draw each label exactly as the editor does.
    void batchOnManyThreadsGivesTheEditorsFiles() {
        QByteArray csv = "line3,output,number,background,line2,line1\n";
        struct Case {
            int background;
            LabelTexts texts;
        };
        const std::vector<Case> cases{
            {0, label::defaultTexts()},
            {1, texts("", "", "", "")},
            {2, defaultsWith(label::TextItem::Line2, longLine)},
            {3, texts("日本語", japanese, japanese, "全角　スペース")},
            {4, texts("7", "SEVEN", "", "LAST")},
        };
        constexpr int copies = 8;
        for (int copy = 0; copy < copies; ++copy) {
            for (std::size_t i = 0; i < cases.size(); ++i) {
                const LabelTexts& t = cases[i].texts;
                csv += csvField(t[3]) + ',' +
                       csvField(QStringLiteral("%1-%2.bmp").arg(i).arg(copy)) + ',' +
                       csvField(t[0]) + ',' + QByteArray::number(cases[i].background) + ',' +
                       csvField(t[2]) + ',' + csvField(t[1]) + '\n';
            }
        }
        writeFile(dir_.filePath("labels.csv"), csv);
        const Run run =
            runProgram({"--batch", "labels.csv", "--out-dir", "out", "--jobs", "4"}, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const QByteArray editor =
                editorsFile(cases[i].background, cases[i].texts,
                            dir_.filePath(QStringLiteral("editor-%1.bmp").arg(i)));
            for (int copy = 0; copy < copies; ++copy) {
                const QString name = QStringLiteral("out/%1-%2.bmp").arg(i).arg(copy);
                QVERIFY2(contents(dir_.filePath(name)) == editor, qPrintable(name));
            }
        }
    }

    void csvRowsGiveTheirLabelsOrTheirLineAndStatus_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("extraArguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<ExpectedFiles>("written");
        QTest::addColumn<std::set<int>>("failed");
        const QByteArray header = "background,number,line1,line2,line3,output\n";
        const LabelTexts leftOut = texts("", "", "", "");
        const QStringList none;
        QTest::newRow("quoted comma, quote and line break; lines counted across it")
            << header + "1,\"9,9\",\"SAY \"\"HI\"\"\",\"TWO\nLINES\",,a.bmp\n"
                        "7,1,2,3,4,bad.bmp\n"
            << none << 1
            << ExpectedFiles{{"a.bmp", 1, texts("9,9", "SAY \"HI\"", "TWO\r\nLINES", "")}}
            << std::set<int>{4};
        QTest::newRow("BOM, CR LF, columns in any order, left-out columns empty")
            << QByteArray("\xEF\xBB\xBFoutput,line3,background\r\nb.png,HELLO,2\r\n\r\n") << none
            << 0 << ExpectedFiles{{"b.png", 2, onlyWith(label::TextItem::Line3, "HELLO")}}
            << std::set<int>{};
        QTest::newRow("row missing a column")
            << header + "0,1,A,B,C,good.bmp\n0,1,A,B,short.bmp\n"
            << none << 1 << ExpectedFiles{{"good.bmp", 0, texts("1", "A", "B", "C")}}
            << std::set<int>{3};
        QTest::newRow("bad backgrounds")
            << header +
                   "5,1,A,B,C,five.bmp\nx,1,A,B,C,x.bmp\n-1,1,A,B,C,m.bmp\n4,1,A,B,C,four.bmp\n"
            << none << 1 << ExpectedFiles{{"four.bmp", 4, texts("1", "A", "B", "C")}}
            << std::set<int>{2, 3, 4};
        const QString thirty(30, u'L');
        QTest::newRow("over-long texts fail, texts at the limit do not")
            << header + "0,1234,A,B,C,n.bmp\n0,1," + (thirty + "L").toUtf8() +
                   ",B,C,l.bmp\n0,999," + thirty.toUtf8() + ",B,C,ok.bmp\n"
            << none << 1 << ExpectedFiles{{"ok.bmp", 0, texts("999", thirty, "B", "C")}}
            << std::set<int>{2, 3};
        QTest::newRow("existing output kept without --force")
            << header + "0,1,A,B,C,old.bmp\n0,2,A,B,C,new.bmp\n"
            << none << 1 << ExpectedFiles{{"new.bmp", 0, texts("2", "A", "B", "C")}}
            << std::set<int>{2};
        QTest::newRow("existing output replaced with --force")
            << header + "0,1,A,B,C,old.bmp\n"
            << QStringList{"--force"} << 0
            << ExpectedFiles{{"old.bmp", 0, texts("1", "A", "B", "C")}} << std::set<int>{};
        QTest::newRow("second row naming the same file")
            << header + "0,1,A,B,C,same.bmp\n1,2,A,B,C,./same.bmp\n"
            << none << 1 << ExpectedFiles{{"same.bmp", 0, texts("1", "A", "B", "C")}}
            << std::set<int>{3};
        QTest::newRow("unwritable output and unknown extension")
            << header + "0,1,A,B,C,old.bmp/a.bmp\n0,1,A,B,C,a.gif\n0,1,A,B,C,c.bmp\n"
            << none << 1 << ExpectedFiles{{"c.bmp", 0, texts("1", "A", "B", "C")}}
            << std::set<int>{2, 3};
        QTest::newRow("forced format wins over the extension")
            << QByteArray("output\nd.bmp\n") << QStringList{"--format", "png"} << 0
            << ExpectedFiles{{"d.bmp", 0, leftOut}} << std::set<int>{};
        QTest::newRow("unclosed quote fails from its row on")
            << header + "0,1,A,B,C,e.bmp\n0,\"1,A,B,C,f.bmp\n0,1,A,B,C,g.bmp\n"
            << none << 1 << ExpectedFiles{{"e.bmp", 0, texts("1", "A", "B", "C")}}
            << std::set<int>{3};
        QTest::newRow("NUL in a name is refused, not cut short")
            << header + QByteArray("0,1,A,B,C,n.bmp@a.bmp\n0,1,A,B,C,n.bmp@b.bmp\n"
                                   "0,1,A,B,C,hidden.bmp@.png\n0,1,A,B,C,ok.bmp\n")
                            .replace('@', '\0')
            << none << 1 << ExpectedFiles{{"ok.bmp", 0, texts("1", "A", "B", "C")}}
            << std::set<int>{2, 3, 4};
        QTest::newRow("same file through an alias folder")
            << header + "0,1,A,B,C,real/c.bmp\n0,2,A,B,C,alias/c.bmp\n"
            << QStringList{"--force"} << 1
            << ExpectedFiles{{"real/c.bmp", 0, texts("1", "A", "B", "C")}} << std::set<int>{3};
        QTest::newRow("same file before and after the batch makes its folder")
            << header + "0,1,A,B,C,made/d.bmp\n0,1,A,B,C,other/e.bmp\n0,2,A,B,C,made/d.bmp\n"
            << QStringList{"--force"} << 1
            << ExpectedFiles{{"made/d.bmp", 0, texts("1", "A", "B", "C")},
                             {"other/e.bmp", 0, texts("1", "A", "B", "C")}}
            << std::set<int>{4};
        QTest::newRow("value over a mebibyte and row of too many values; rows after still made")
            << header + "0,1,A,B,\"" + QByteArray(1 << 20, 'x') + "\n\",big.bmp\n" +
                   QByteArray(300, ',') + "\n0,1,A,B,C,after.bmp\n"
            << none << 1 << ExpectedFiles{{"after.bmp", 0, texts("1", "A", "B", "C")}}
            << std::set<int>{2, 4};
        QTest::newRow("text that is not UTF-8 spoils only its row")
            << header + "0,1,\xFF,B,C,bad.bmp\n0,1,A,B,C,good.bmp\n"
            << none << 1 << ExpectedFiles{{"good.bmp", 0, texts("1", "A", "B", "C")}}
            << std::set<int>{2};
        const QByteArray longestName = QByteArray(251, 'n') + ".bmp";
        QTest::newRow("longest name the folder takes, replacing")
            << header + "0,1,A,B,C," + longestName + "\n"
            << QStringList{"--force"} << 0
            << ExpectedFiles{{QString::fromLatin1(longestName), 0, texts("1", "A", "B", "C")}}
            << std::set<int>{};
        QTest::newRow("header without output is a usage error")
            << QByteArray("background,number\n0,1\n") << none << 2 << ExpectedFiles{}
            << std::set<int>{};
        QTest::newRow("unknown column is a usage error with --strict")
            << QByteArray("background,line 1,output\n0,A,h.bmp\n") << QStringList{"--strict"} << 2
            << ExpectedFiles{} << std::set<int>{};
        QTest::newRow("unknown column is left out")
            << QByteArray("background,line 1,output\n2,A,h.bmp\n") << none << 0
            << ExpectedFiles{{"h.bmp", 2, leftOut}} << std::set<int>{};
    }
    void csvRowsGiveTheirLabelsOrTheirLineAndStatus() {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, extraArguments);
        QFETCH(int, exitCode);
        QFETCH(ExpectedFiles, written);
        QFETCH(std::set<int>, failed);
        const QByteArray old = "an older file that must survive";
        writeFile(dir_.filePath("labels.csv"), csv);
        writeFile(dir_.filePath("old.bmp"), old);
        QVERIFY(dir_.mkdir("real"));
        QVERIFY(QFile::link("real", dir_.filePath("alias")));

        const Run run =
            runProgram(QStringList{"--batch", "labels.csv"} + extraArguments, dir_.path());
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        QCOMPARE(failedLines(run.err), failed);

        QStringList expectedNames{"labels.csv", "old.bmp"};
        QTemporaryDir reference;
        for (const Expected& file : written) {
            const QString path = reference.filePath(file.name);
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QByteArray bytes = rendererFile(file.background, file.texts, path);
            if (file.name.endsWith(".png") || extraArguments.contains("png")) {
                const QImage image = QImage(dir_.filePath(file.name), "PNG");
                QVERIFY2(!image.isNull(), qPrintable(file.name));
                QVERIFY(velmora_test::samePixels(image, QImage(path, "BMP")));
            } else {
                QVERIFY2(contents(dir_.filePath(file.name)) == bytes, qPrintable(file.name));
            }
            if (!expectedNames.contains(file.name) && !file.name.contains(u'/')) {
                expectedNames << file.name;
            }
        }
        if (!extraArguments.contains("--force")) {
            QCOMPARE(contents(dir_.filePath("old.bmp")), old);
        }
        // Nothing else: no half-written or scratch files left behind.
        QStringList present = dir_.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        present.sort();
        expectedNames.sort();
        QCOMPARE(present, expectedNames);
    }

    void batchFromStandardInput_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // on standard error
        QTest::addColumn<QStringList>("written");
        const QStringList none;
        QTest::newRow("relative outputs under --out-dir")
            << QByteArray("output\na.bmp\nsub/../b.bmp\n") << QStringList{"--out-dir", "out"} << 0
            << "" << QStringList{"out/a.bmp", "out/b.bmp"};
        QTest::newRow("relative outputs under the current folder")
            << QByteArray("output\na.bmp\n") << none << 0 << "" << QStringList{"a.bmp"};
        QTest::newRow("a name is shown whole, NUL and all")
            << QByteArray("output\nn.bmp@a.bmp\n").replace('@', '\0') << none << 1
            << "n.bmp\\0a.bmp" << QStringList{};
        QTest::newRow("an empty input has no header")
            << QByteArray() << none << 2 << "(standard input)" << QStringList{};
    }
    // Closed, standard input is empty: its number must not go to a file the toolkit opens.
    void closedStandardInputIsEmpty() {
        const Run run =
            runProgram({}, dir_.path(), {{"bash", "-c", "exec \"$0\" --batch - <&-"}, {}});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("(standard input)") && !run.err.contains("could not be read"),
                 qPrintable(run.err));
    }

    void batchFromStandardInput() {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(QStringList, written);
        const Run run = runProgram(QStringList{"--batch", "-"} + arguments, dir_.path(), {{}, csv});
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        for (const QString& name : written) {
            QVERIFY2(dir_.exists(name), qPrintable(name));
        }
    }

    // The first labels are written while the file is still coming: nothing waits for its end.
    void batchStartsBeforeItsInputEnds() {
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        process.start(QStringLiteral(VELMORA_LABEL_PROGRAM), {"--batch", "-", "--jobs", "2"});
        process.write("output\nfirst.bmp\n");
        QTRY_VERIFY_WITH_TIMEOUT(dir_.exists("first.bmp"), 60'000);
        process.write("second.bmp\n");
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60'000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(dir_.exists("second.bmp"));
    }

    // Input that never ends a row is refused by the row, then stops the reading; it is never
    // held in memory.
    void endlessInputEndsTheBatch_data() {
        QTest::addColumn<QString>("shell"); // $0 is the program
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<std::set<int>>("failed");
        QTest::newRow("device as the file")
            << "exec \"$0\" --batch /dev/zero" << 2 << std::set<int>{};
        QTest::newRow("endless row after a good one")
            << "{ printf 'output\\na.bmp\\n'; cat /dev/zero; } | \"$0\" --batch - 2>&1 | "
               "sed 's/^velmora-label: (standard input)/labels.csv/' >&2; exit ${PIPESTATUS[1]}"
            << 1 << std::set<int>{3};
    }
    void endlessInputEndsTheBatch() {
        QFETCH(QString, shell);
        QFETCH(int, exitCode);
        QFETCH(std::set<int>, failed);
        const Run run = runProgram({}, dir_.path(), {{"bash", "-c", shell}, {}});
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        QCOMPARE(failedLines(run.err), failed);
        if (exitCode == 1) {
            QVERIFY(dir_.exists("a.bmp"));
            QVERIFY2(run.err.contains("256 MiB"), qPrintable(run.err));
        }
    }

    // Limits as containers and shells set them: every label still made or named as failed, and
    // the program always ends.
    void batchEndsUnderProcessLimits_data() {
        QTest::addColumn<QStringList>("limit");
        QTest::addColumn<bool>("asUser"); // process limits do not bind the superuser
        QTest::addColumn<QString>("jobs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("written");
        QTest::newRow("no thread may start")
            << QStringList{"--nproc=1:1"} << true << "3" << 0 << true;
        QTest::newRow("fewer threads than jobs")
            << QStringList{"--nproc=2:2"} << true << "3" << 0 << true;
        QTest::newRow("far more jobs than sane") << QStringList{} << false << "100000" << 0 << true;
        QTest::newRow("files over the size limit")
            << QStringList{"--fsize=1000"} << false << "2" << 1 << false;
    }
    void batchEndsUnderProcessLimits() {
        QFETCH(QStringList, limit);
        QFETCH(bool, asUser);
        QFETCH(QString, jobs);
        QFETCH(int, exitCode);
        QFETCH(bool, written);
        QStringList prefix{"env", "ASAN_OPTIONS=detect_leaks=0", "prlimit"};
        prefix << limit << "--";
        QString program = QStringLiteral(VELMORA_LABEL_PROGRAM);
        if (asUser && ::geteuid() == 0) {
            prefix = QStringList{"runuser", "-u", "nobody", "--"} + prefix;
            // The build tree may be out of that user's reach; a copy beside the labels is not.
            QVERIFY(QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                           QFile::ExeOwner | QFile::ReadOther |
                                                           QFile::WriteOther | QFile::ExeOther));
            program = dir_.filePath("velmora-label");
            QVERIFY(QFile::copy(QStringLiteral(VELMORA_LABEL_PROGRAM), program));
        }
        QByteArray csv = "output\n";
        const QStringList names{"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"};
        for (const QString& name : names) {
            csv += name.toUtf8() + '\n';
        }
        writeFile(dir_.filePath("labels.csv"), csv);
        const Run run = runProgram({"--batch", "labels.csv", "--jobs", jobs}, dir_.path(),
                                   {prefix, {}, program});
        // Under another user the sanitizers cannot read their options here, and their leak
        // check needs a thread of its own at exit: only what was written can be judged then.
        const bool leakCheckFailed =
            run.err.contains(QStringLiteral("LeakSanitizer has encountered a fatal error"));
        if (!leakCheckFailed) {
            QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        }
        QStringList expected{"labels.csv"};
        if (program != QStringLiteral(VELMORA_LABEL_PROGRAM)) {
            expected << "velmora-label";
        }
        if (written) {
            expected += names;
        } else {
            QCOMPARE(failedLines(run.err), (std::set<int>{2, 3, 4, 5, 6}));
        }
        QStringList present = dir_.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        present.sort();
        expected.sort();
        QCOMPARE(present, expected); // and no scratch file left
    }

    // Killed mid-batch, the program leaves each name with a whole label or with what was there
    // before; written into unnamed files, it leaves no scratch file either.
    void killedBatchLeavesOnlyWholeLabels_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("new files") << false;
        QTest::newRow("replacing files") << true;
    }
    void killedBatchLeavesOnlyWholeLabels() {
        QFETCH(bool, replace);
        constexpr int rows = 3000;
        const QByteArray old = "an older file";
        QByteArray csv = "line1,output\n";
        for (int i = 0; i < rows; ++i) {
            const QString name = QStringLiteral("k%1.bmp").arg(i);
            csv += QStringLiteral("ROW %1,%2\n").arg(i).arg(name).toUtf8();
            if (replace) {
                writeFile(dir_.filePath(name), old);
            }
        }
        writeFile(dir_.filePath("labels.csv"), csv);
        QStringList arguments{"--batch", "labels.csv", "--jobs", "4"};
        if (replace) {
            arguments << "--force";
        }
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        process.start(QStringLiteral(VELMORA_LABEL_PROGRAM), arguments);
        const auto labelsMade = [&] {
            int made = 0;
            for (int i = 0; i < rows && made < 20; ++i) {
                const QString name = QStringLiteral("k%1.bmp").arg(i);
                made += dir_.exists(name) && contents(dir_.filePath(name)) != old ? 1 : 0;
            }
            return made;
        };
        QTRY_VERIFY_WITH_TIMEOUT(labelsMade() >= 20, 60'000);
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        QVERIFY(process.waitForFinished(60'000)); // on a fast machine it may have ended first
        const QStringList present =
            dir_.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : present) {
            if (name == "labels.csv") {
                continue;
            }
            QVERIFY2(name.startsWith(u'k') || replace, qPrintable(name)); // no scratch file
            if (name.startsWith(u'k')) {
                QVERIFY2(contents(dir_.filePath(name)) == old || whole(dir_.filePath(name)),
                         qPrintable(name));
            }
        }
    }

    // Names planted where a scratch file could be looked for, at every name the next processes
    // could derive from their own number, are neither written through nor waited on.
    void plantedScratchNamesAreNotFollowed() {
        const QString outside = dir_.filePath("outside.txt");
        const QByteArray kept = "a file outside the batch";
        writeFile(outside, kept);
        writeFile(dir_.filePath("labels.csv"), "output\nout/k.bmp\n");
        QVERIFY(dir_.mkpath("out"));
        writeFile(dir_.filePath("out/k.bmp"), "an older label");
        QFile lastPid("/proc/sys/kernel/ns_last_pid");
        QVERIFY(lastPid.open(QIODevice::ReadOnly));
        const int last = lastPid.readAll().trimmed().toInt();
        for (int pid = last + 1; pid <= last + 400; ++pid) {
            const QByteArray planted =
                QFile::encodeName(dir_.filePath(QStringLiteral("out/.k.bmp.%1.part").arg(pid)));
            QVERIFY(::link(QFile::encodeName(outside).constData(), planted.constData()) == 0);
        }
        const Run run = runProgram({"--batch", "labels.csv", "--force"}, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(contents(outside), kept);
        QVERIFY(whole(dir_.filePath("out/k.bmp")));
    }

    // Memory that runs out ends the batch with a message, not an abort.
    void batchStopsWhenMemoryRunsOut() {
        bool first = true;
        const auto source = [&first](char* buffer, qint64 size, QString&) -> qint64 {
            if (!first) {
                throw std::bad_alloc();
            }
            first = false;
            const QByteArray rows = "output\nkept.bmp\n";
            std::copy_n(rows.constData(), std::min<qint64>(size, rows.size()), buffer);
            return rows.size();
        };
        cli::OutputRules rules;
        rules.base = dir_;
        int told = 0;
        const auto outcome = cli::runBatch(
            source, -1, {}, rules, 2,
            {[](const cli::RowError&) {}, [](const cli::BatchProgress&) {}, [&told] { ++told; }});
        QCOMPARE(told, 1);
        QVERIFY(std::holds_alternative<cli::BatchResult>(outcome));
        QVERIFY(std::get<cli::BatchResult>(outcome).stopped.contains("memory"));
    }

    // What the batch keeps of the rows already written is a filter; a hit there is confirmed on
    // disk, so a file that was there before the batch, or one that failed, is no duplicate.
    void outputsAreKnownByFolderAndName() {
        QVERIFY(dir_.mkdir("real"));
        QVERIFY(QFile::link("real", dir_.filePath("alias")));
        writeFile(dir_.filePath("real/before.bmp"), "there before the batch");
        cli::SeenOutputs seen;
        const auto claimed = [&](const QString& name, qint64 line) {
            return seen.claim(QDir::cleanPath(dir_.filePath(name)), line);
        };
        cli::SeenOutputs::Claim first = claimed("real/a.bmp", 2);
        QVERIFY(!first.duplicate);
        const cli::SeenOutputs::Claim drawing = claimed("alias/./a.bmp", 3);
        QVERIFY(drawing.duplicate);
        QCOMPARE(drawing.earlierOn, std::optional<qint64>(2));
        writeFile(dir_.filePath("real/a.bmp"), "written by the batch");
        seen.release(first.key);
        const cli::SeenOutputs::Claim written = claimed("alias/a.bmp", 4);
        QVERIFY(written.duplicate);
        QCOMPARE(written.earlierOn, std::nullopt);
        QVERIFY(!claimed("real/before.bmp", 5).duplicate);
        const cli::SeenOutputs::Claim failed = claimed("real/failed.bmp", 6);
        seen.release(failed.key);
        QVERIFY(!claimed("alias/failed.bmp", 7).duplicate);
        for (int i = 0; i < 100'000; ++i) {
            const auto claim = claimed(QStringLiteral("real/%1.bmp").arg(i), i + 8);
            QVERIFY2(!claim.duplicate, qPrintable(QString::number(i)));
            seen.release(claim.key);
        }
    }

    // The filter grows in slices as the batch goes on; a row naming a file written tens of
    // thousands of rows before is still found. Names alike in different folders, one there and
    // one not made yet, are different files.
    void outputsAreKnownAfterManyRowsAndByTheirFolder() {
        QVERIFY(dir_.mkdir("real"));
        cli::SeenOutputs seen;
        const auto claimed = [&](const QString& name, qint64 line) {
            return seen.claim(QDir::cleanPath(dir_.filePath(name)), line);
        };
        constexpr int rows = 40'000;
        for (int i = 0; i < rows; ++i) {
            const auto claim = claimed(QStringLiteral("real/%1.bmp").arg(i), i + 2);
            QVERIFY2(!claim.duplicate, qPrintable(QString::number(i)));
            seen.release(claim.key);
        }
        for (const int i : {0, 16'383, 16'384, 30'000, rows - 1}) {
            const QString name = QStringLiteral("real/%1.bmp").arg(i);
            writeFile(dir_.filePath(name), "written by the batch");
            QVERIFY2(claimed(name, rows + 2).duplicate, qPrintable(name));
        }

        const cli::SeenOutputs::Claim there = claimed("real/same.bmp", 2);
        const cli::SeenOutputs::Claim notMade = claimed("made/same.bmp", 3);
        const cli::SeenOutputs::Claim again = claimed("real/same.bmp", 4);
        const cli::SeenOutputs::Claim notMadeAgain = claimed("made/same.bmp", 5);
        QVERIFY(!there.duplicate);
        QVERIFY(!notMade.duplicate);
        QVERIFY(there.key != notMade.key);
        QCOMPARE(again.earlierOn, std::optional<qint64>(2));
        QCOMPARE(notMadeAgain.earlierOn, std::optional<qint64>(3));
    }

    void commandLineAnswers_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // on standard output for 0, else on standard error
        QTest::newRow("version") << QStringList{"--version"} << 0 << "velmora-label 1.0.1\n";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Exit status: 0";
        QTest::newRow("help of a value that may be left out")
            << QStringList{"--help"} << 0 << "  --print[=QUEUE]  ";
        QTest::newRow("a printer as the word after --print")
            << QStringList{"--number", "7", "--print", "pdfq"} << 2
            << "unexpected argument 'pdfq'; to name the printer, write --print=pdfq";
        QTest::newRow("over-long number")
            << QStringList{"--number", "1234", "-o", "x.bmp"} << 2 << "number has 4 characters";
        QTest::newRow("unknown background")
            << QStringList{"-b", "9", "-o", "x.bmp"} << 2 << "background '9' does not exist";
        QTest::newRow("unknown extension") << QStringList{"-o", "x.gif"} << 2 << "'.gif'";
        QTest::newRow("jobs without a batch")
            << QStringList{"-j", "2", "-o", "x.bmp"} << 2 << "--jobs goes with --batch";
        QTest::newRow("no output") << QStringList{"--line1", "A"} << 2 << "-o FILE";
        QTest::newRow("unknown option") << QStringList{"--colour", "-o", "x.bmp"} << 2 << "--help";
        QTest::newRow("stray argument") << QStringList{"-o", "x.bmp", "hello"} << 2 << "hello";
        QTest::newRow("jobs not a number")
            << QStringList{"--batch", "x.csv", "--jobs", "0"} << 2 << "--jobs";
        QTest::newRow("unknown format")
            << QStringList{"--format", "gif", "-o", "x"} << 2 << "--format";
        QTest::newRow("text options with a batch")
            << QStringList{"--batch", "x.csv", "--line1", "A"} << 2 << "--line1";
        QTest::newRow("missing csv") << QStringList{"--batch", "nowhere.csv"} << 2 << "nowhere.csv";
    }
    void commandLineAnswers() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        const Run run = runProgram(arguments, dir_.path());
        QCOMPARE(run.exitCode, exitCode);
        const QString& stream = exitCode == 0 ? run.out : run.err;
        QVERIFY2(stream.contains(said), qPrintable(stream));
        QVERIFY(!dir_.exists("x.bmp"));
    }

    // The progress line never guesses at the rows to come: a pipe gives rows and rate alone, a
    // file the share of its bytes read too, and the total appears once the end is reached. The
    // time left needs something to reckon from, something left, and a rate measured for a
    // second.
    void progressLineSaysOnlyWhatIsKnown_data() {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("bytesRead");
        QTest::addColumn<qint64>("inputSize");
        QTest::addColumn<qint64>("total"); // -1: the end not reached yet
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("line");
        QTest::newRow("a pipe") << qint64(100) << qint64(5000) << qint64(-1) << qint64(-1) << 5.0
                                << "100 rows  20 labels/s";
        QTest::newRow("half a file")
            << qint64(100) << qint64(5000) << qint64(10000) << qint64(-1) << 2.0
            << "[###############---------------] 100 rows  50 labels/s  50% read  0:02 left";
        QTest::newRow("a file just begun")
            << qint64(3) << qint64(100) << qint64(10000) << qint64(-1) << 0.5
            << "[------------------------------] 3 rows  6 labels/s  1% read";
        QTest::newRow("the rows counted")
            << qint64(100) << qint64(9000) << qint64(9000) << qint64(400) << 2.0
            << "[#######-----------------------] 100/400 rows  50 labels/s  0:06 left";
        QTest::newRow("a pipe read to its end")
            << qint64(400) << qint64(9000) << qint64(-1) << qint64(400) << 8.0
            << "[##############################] 400/400 rows  50 labels/s";
    }
    void progressLineSaysOnlyWhatIsKnown() {
        QFETCH(qint64, done);
        QFETCH(qint64, bytesRead);
        QFETCH(qint64, inputSize);
        QFETCH(qint64, total);
        QFETCH(double, seconds);
        QFETCH(QString, line);
        const cli::BatchProgress progress{done, bytesRead, inputSize,
                                          total < 0 ? std::nullopt : std::optional(total)};
        QCOMPARE(cli::progressText(progress, seconds), line);
    }

    // A slip of the keyboard is answered with the option meant, in the program's own style and
    // the user's language; a name near none is only called unknown.
    void misspeltOptionsNameTheNearest_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("said"); // the first line on standard error
        QTest::newRow("a letter left out")
            << QStringList{"--bakground", "2", "-o", "x.bmp"} << "C"
            << "velmora-label: unknown option --bakground; did you mean --background?";
        QTest::newRow("two letters swapped, with its value joined")
            << QStringList{"--ouptut=x.bmp"} << "C"
            << "velmora-label: unknown option --ouptut; did you mean --output?";
        QTest::newRow("a letter changed, in Japanese")
            << QStringList{"--crop-marts", "--sheet", "A4", "-o", "x.pdf"} << "ja_JP.UTF-8"
            << "velmora-label: --crop-marts というオプションはありません。--crop-marks "
               "のことですか？";
        QTest::newRow("case aside")
            << QStringList{"--Quiet", "-o", "x.bmp"} << "C"
            << "velmora-label: unknown option --Quiet; did you mean --quiet?";
        QTest::newRow("equally near ones all named")
            << QStringList{"--line", "A", "-o", "x.bmp"} << "C"
            << "velmora-label: unknown option --line; did you mean one of --line1, --line2, "
               "--line3?";
        QTest::newRow("near none") << QStringList{"--colour", "-o", "x.bmp"} << "C"
                                   << "velmora-label: unknown option --colour";
        QTest::newRow("a single letter is not guessed at")
            << QStringList{"-x", "-o", "x.bmp"} << "C"
            << "velmora-label: unknown option -x";
    }
    void misspeltOptionsNameTheNearest() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, lang);
        QFETCH(QString, said);
        const Run run = runProgram(arguments, dir_.path(), {.lang = lang});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(linesOf(run.err).constFirst(), said);
        QVERIFY(run.out.isEmpty());
        QVERIFY(dir_.isEmpty());
    }

    // Run from cron, ssh or CI there is no XDG_RUNTIME_DIR; Qt's notice about it is not the
    // program's to pass on, and the program says nothing but its own messages.
    void noRuntimeFolderGivesNoNotice_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("version") << QStringList{"--version"};
        QTest::newRow("a label") << QStringList{"--number", "7", "-o", "x.bmp"};
        QTest::newRow("a sheet") << QStringList{"--number", "7", "-o", "x.pdf"};
    }
    void noRuntimeFolderGivesNoNotice() {
        QFETCH(QStringList, arguments);
        const Run run =
            runProgram(arguments, dir_.path(), {.prefix = {"env", "-u", "XDG_RUNTIME_DIR"}});
        QCOMPARE(run.exitCode, 0);
        for (const QString& line : linesOf(run.err)) {
            QVERIFY2(line.startsWith(u"velmora-label: "), qPrintable(run.err));
        }
        QVERIFY2(!run.err.contains(u"XDG_RUNTIME_DIR"), qPrintable(run.err));
    }

    // Each way a save can fail has its own explanation, in words no other cause shares (the
    // system's own words, "Reason: ...", prove nothing of it). The disk is really full, really
    // read-only, the file really over the size limit; a quota, an input/output error and, for
    // the superuser, missing rights come from a shim.
    void saveFailuresAreExplained_data() {
        QTest::addColumn<QString>("cause");
        for (const auto& [cause, words] : saveFailureWords) {
            QTest::newRow(qPrintable(cause)) << cause;
        }
    }
    void saveFailuresAreExplained() {
        QFETCH(QString, cause);
        const QString folder = dir_.filePath("target");
        QVERIFY(dir_.mkdir("target"));
        const QByteArray old = "an older label that must survive";
        writeFile(folder + "/label.bmp", old);
        QString output = folder + "/label.bmp";
        const auto shim = [&folder](const QString& variable, int error) {
            return QStringList{"env", QStringLiteral("LD_PRELOAD=") + VELMORA_FAILING_CALLS,
                               "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0",
                               "VELMORA_SHIM_FOLDER=" + folder,
                               QString("%1=%2").arg(variable).arg(error)};
        };
        // The folder as a mount of its own in private mount and user namespaces.
        const auto mounted = [&folder](const QString& mount) {
            return QStringList{"unshare", "--map-root-user",          "--mount", "sh",
                               "-c",      mount + R"( && exec "$@")", folder};
        };
        QStringList prefix;
        if (cause == "disk full") {
            prefix = mounted(R"(mount -t tmpfs -o size=16k tmpfs "$0")");
        } else if (cause == "read-only disk") {
            prefix = mounted(R"(mount --bind -o ro "$0" "$0")");
        } else if (cause == "quota") {
            prefix = shim("VELMORA_SHIM_WRITE_ERROR", EDQUOT);
        } else if (cause == "input/output error") {
            prefix = shim("VELMORA_SHIM_WRITE_ERROR", EIO);
        } else if (cause == "file too large") {
            prefix = QStringList{"prlimit", "--fsize=1000", "--"};
        } else if (cause == "no permission" && ::geteuid() == 0) {
            prefix = shim("VELMORA_SHIM_CREATE_ERROR", EACCES); // rights do not bind root
        } else if (cause == "no permission") {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        } else if (cause == "name too long") {
            output = folder + "/" + QString(300, u'n') + ".bmp";
        } else if (cause == "path is a folder") {
            output = folder;
        }
        const Run run =
            runProgram({"--number", "7", "-o", output, "--force"}, dir_.path(), {prefix});
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(run.exitCode == 1, qPrintable(run.err));
        QVERIFY2(run.err.contains("could not save"), qPrintable(run.err));
        for (const auto& [other, words] : saveFailureWords) {
            QVERIFY2(run.err.contains(words) == (other == cause),
                     qPrintable(QString("%1 (the words for %2: %3)").arg(run.err, other, words)));
        }
        QCOMPARE(contents(folder + "/label.bmp"), old);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"label.bmp"});
    }

    // -o is the user's own path, from the current folder in every mode, into a folder that
    // must be there unless --parents is given; a CSV row's output is below --out-dir, whose
    // sub-folders are made. A name ending in a slash names a folder, and a count in UTF-16
    // units says so in words.
    void outputNamesFollowOneRule_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("csv"); // labels.csv, when not empty
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");        // on standard error, when not empty
        QTest::addColumn<QStringList>("present"); // and nothing else besides labels.csv
        QTest::newRow("emoji counted as two")
            << QStringList{"--number", "😀😀", "-o", "x.bmp"} << QByteArray() << 2
            << "an emoji and other characters beyond the basic set count as two, and it has 2"
            << QStringList{};
        QTest::newRow("-o ending in a slash")
            << QStringList{"-o", "a/"} << QByteArray() << 2 << "'a/' ends in '/'" << QStringList{};
        QTest::newRow("row ending in a slash")
            << QStringList{"--batch", "labels.csv"} << QByteArray("output\na/\nb.bmp\n") << 1
            << "labels.csv:2: the output name 'a/' ends in '/'" << QStringList{"b.bmp"};
        QTest::newRow("-o into a missing folder") << QStringList{"-o", "oz/x.bmp"} << QByteArray()
                                                  << 1 << "/oz' does not exist" << QStringList{};
        QTest::newRow("-o into a missing folder with --parents")
            << QStringList{"-o", "oz/deep/x.bmp", "--parents"} << QByteArray() << 0 << QString()
            << QStringList{"oz", "oz/deep", "oz/deep/x.bmp"};
        QTest::newRow("-o from the current folder despite --out-dir")
            << QStringList{"--out-dir", "d", "-o", "y.bmp"} << QByteArray() << 0 << QString()
            << QStringList{"d", "y.bmp"};
        QTest::newRow("sheet into a missing folder")
            << QStringList{"--sheet", "A4", "-o", "oz/x.pdf"} << QByteArray() << 1
            << "/oz' does not exist" << QStringList{};
        QTest::newRow("sheet from the current folder despite --out-dir")
            << QStringList{"--sheet", "A4", "--out-dir", "d", "-o", "oz/x.pdf", "-p"}
            << QByteArray() << 0 << QString() << QStringList{"d", "oz", "oz/x.pdf"};
        // labels.csv stands for a file where a folder is asked for.
        QTest::newRow("-o below a file")
            << QStringList{"-o", "labels.csv/x.bmp"} << QByteArray("output\n") << 1
            << "labels.csv' is a file, not a folder" << QStringList{};
        QTest::newRow("-o below a file with --parents")
            << QStringList{"-o", "labels.csv/deep/x.bmp", "-p"} << QByteArray("output\n") << 1
            << "could not create the folder '" << QStringList{};
        QTest::newRow("a row below a file")
            << QStringList{"--batch", "labels.csv", "--out-dir", "."}
            << QByteArray("output\nlabels.csv/x.bmp\nb.bmp\n") << 1
            << "labels.csv:2: could not open or create the folder '" << QStringList{"b.bmp"};
        QTest::newRow("rows below --out-dir, folders made")
            << QStringList{"--batch", "labels.csv", "--out-dir", "d"}
            << QByteArray("output\nsub/deep/r.bmp\n") << 0 << QString()
            << QStringList{"d", "d/sub", "d/sub/deep", "d/sub/deep/r.bmp"};
    }
    void outputNamesFollowOneRule() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, csv);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(QStringList, present);
        if (!csv.isEmpty()) {
            writeFile(dir_.filePath("labels.csv"), csv);
        }
        const Run run = runProgram(arguments, dir_.path());
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        QStringList found;
        QDirIterator all(dir_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
        while (all.hasNext()) {
            const QString name = dir_.relativeFilePath(all.next());
            if (name != u"labels.csv") {
                found << name;
            }
        }
        found.sort();
        QCOMPARE(found, present);
    }

    // Widths that need 3, 2, 1 and 0 bytes of row padding, a label's height and a single row.
    void bitmapReadsBackPixelExact_data() {
        QTest::addColumn<QSize>("size");
        for (const QSize size :
             {QSize(1, 1), QSize(2, 3), QSize(3, 2), QSize(283, 58), QSize(284, 58), QSize(5, 1)}) {
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
        }
    }
    void bitmapReadsBackPixelExact() {
        QFETCH(QSize, size);
        QImage picture(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + y) * 29 % 256));
            }
        }
        picture.setDotsPerMeterX(3780);
        picture.setDotsPerMeterY(3780);
        const QByteArray bytes = platform::bitmapBytes(picture);
        const int rowBytes = (size.width() * 3 + 3) / 4 * 4;
        QCOMPARE(bytes.size(), 54 + rowBytes * size.height());
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 2), quint32(bytes.size()));
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 38), quint32(3780));
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer, "BMP");
        const QImage read = reader.read();
        QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
        QVERIFY(velmora_test::samePixels(read, picture));
    }

    // A batch's files become durable once per filesystem at the end, one label's file with its
    // folder; a folder that cannot be reached is reported by name instead of counted as safe.
    void foldersAreSyncedOrNamed_data() {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("unsynced");
        QTest::addColumn<bool>("folderOnly");
        for (const bool folderOnly : {false, true}) {
            const char* scope = folderOnly ? "folder" : "filesystem";
            QTest::addRow("%s: one folder", scope)
                << QStringList{"a"} << QStringList{} << folderOnly;
            QTest::addRow("%s: folders on one filesystem", scope)
                << QStringList{"a", "b", "a/c"} << QStringList{} << folderOnly;
            QTest::addRow("%s: vanished folder", scope)
                << QStringList{"a", "gone"} << QStringList{"gone"} << folderOnly;
        }
    }
    void foldersAreSyncedOrNamed() {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, unsynced);
        QFETCH(bool, folderOnly);
        std::vector<QString> paths;
        for (const QString& folder : folders) {
            paths.push_back(dir_.filePath(folder));
            if (!unsynced.contains(folder)) {
                QVERIFY(dir_.mkpath(folder));
            }
        }
        cli::FolderSync sync(paths, folderOnly ? cli::FolderSync::Scope::Folder
                                               : cli::FolderSync::Scope::Filesystem);
        for (const QString& path : paths) {
            if (QFileInfo::exists(path)) {
                cli::writeAtomically("label", path + "/x.bmp", false,
                                     folderOnly ? cli::Flush::Now : cli::Flush::Batched);
            }
        }
        const std::vector<QString> problems = sync.finish();
        QCOMPARE(problems.size(), static_cast<std::size_t>(unsynced.size()));
        for (std::size_t i = 0; i < problems.size(); ++i) {
            QVERIFY2(problems[i].contains(dir_.filePath(unsynced[static_cast<qsizetype>(i)])),
                     qPrintable(problems[i]));
        }
    }

    // A pipe gives what it has: the records must not depend on where the reads end, inside a
    // byte-order mark, a CR LF, a doubled quote or a UTF-8 character.
    void csvReaderGivesTheSameRecordsWhateverTheReads() {
        const QList<QByteArray> texts{
            "\xEF\xBB\xBFoutput,line1\r\na.bmp,\"x\"\"y\"\r\n\r\nb.bmp,\"two\r\nlines\"\n",
            "\xEF\xBB", "a,\xE6\x97\xA5\xE6\x9C\xAC\rb,\"c\"d\ne\n", "\"open,\nstill\r\nopen"};
        const auto readAll = [](const QByteArray& text, qint64 largestRead) {
            qsizetype offered = 0;
            cli::CsvReader reader([&](char* buffer, qint64 size, QString&) -> qint64 {
                const qint64 n = std::min({size, largestRead, text.size() - offered});
                std::copy_n(text.constData() + offered, n, buffer);
                offered += n;
                return n;
            });
            std::vector<cli::CsvRecord> records;
            while (std::optional<cli::CsvRecord> record = reader.next()) {
                records.push_back(std::move(*record));
            }
            return records;
        };
        for (const QByteArray& text : texts) {
            const std::vector<cli::CsvRecord> whole = readAll(text, text.size() + 1);
            const std::vector<cli::CsvRecord> byteByByte = readAll(text, 1);
            QCOMPARE(byteByByte.size(), whole.size());
            for (std::size_t i = 0; i < whole.size(); ++i) {
                QCOMPARE(byteByByte[i].line, whole[i].line);
                QCOMPARE(byteByByte[i].fields, whole[i].fields);
                QCOMPARE(byteByByte[i].error, whole[i].error);
            }
        }
    }

    // A Japanese spreadsheet's CSV is CP932: named so, it gives its UTF-8 twin's records, read
    // by bytes one at a time too; read as UTF-8, each row with Japanese in it is refused with a
    // hint at --encoding cp932. A byte-order mark means UTF-8 whatever is named.
    void csvReaderReadsTheNamedEncoding() {
        const QString text = QStringLiteral("number,line1,line2\n47,ENGINE,\"x, y\"\n"
                                            "48,機関室,\"第 12 デッキ\r\n左舷\"\n"
                                            "49,ＳＩＣＫ　ＢＡＹ～①,\"\"\"ソ\"\"\"\n");
        QStringEncoder toCp932("cp932");
        const QByteArray cp932 = toCp932.encode(text);
        QVERIFY(!toCp932.hasError());
        const QByteArray utf8 = text.toUtf8();
        QVERIFY(cp932 != utf8);
        const auto readAll = [](const QByteArray& bytes, const QString& encoding, qint64 largest) {
            qsizetype offered = 0;
            cli::CsvReader reader(
                [&](char* buffer, qint64 size, QString&) -> qint64 {
                    const qint64 n = std::min({size, largest, bytes.size() - offered});
                    std::copy_n(bytes.constData() + offered, n, buffer);
                    offered += n;
                    return n;
                },
                {}, cli::knownEncoding(encoding).value());
            QList<QStringList> fields;
            QStringList errors;
            while (std::optional<cli::CsvRecord> record = reader.next()) {
                fields << record->fields;
                errors << record->error;
            }
            return std::pair{fields, errors};
        };
        const auto twin = readAll(utf8, "utf-8", utf8.size());
        QCOMPARE(twin.first.size(), 4);
        QCOMPARE(twin.first[2][1], QStringLiteral("機関室"));
        for (const char* name : {"cp932", "Shift_JIS", "windows-31j"}) {
            QCOMPARE(readAll(cp932, name, cp932.size()), twin);
            QCOMPARE(readAll(cp932, name, 1), twin);
        }
        QCOMPARE(readAll("\xEF\xBB\xBF" + utf8, "cp932", 2), twin);

        const auto [fields, errors] = readAll(cp932, "UTF-8", cp932.size());
        QCOMPARE(fields.mid(0, 2), twin.first.mid(0, 2));
        for (const qsizetype row : {2, 3}) {
            QVERIFY(fields[row].isEmpty());
            QVERIFY2(errors[row].contains(u"run again with --encoding cp932"),
                     qPrintable(errors[row]));
        }
        // Bytes that are text in neither get the plain advice.
        const auto neither = readAll("a\n\xFF\xFE\xFD\n", "UTF-8", 16);
        QCOMPARE(neither.second[1],
                 QStringLiteral("parts of the row are not UTF-8; save the file again as UTF-8"));

        QVERIFY(!cli::knownEncoding("no-such-encoding"));
        QVERIFY(!cli::knownEncoding(""));
        QCOMPARE(cli::knownEncoding("UTF8"), QByteArray());
    }

    void csvReaderFollowsTheUsualRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QList<bool>>("broken");
        const QString bom(QChar(0xFEFF));
        QTest::newRow("doubled quote, empty quoted and trailing empty field")
            << "a,\"b\"\"c\",\"\",\n"
            << QList<QStringList>{{"a", "b\"c", "", ""}} << QList<int>{1} << QList<bool>{false};
        QTest::newRow("CR alone ends a record, CR LF in quotes stays one break")
            << "a\rb,\"x\r\ny\"\r\nc" << QList<QStringList>{{"a"}, {"b", "x\r\ny"}, {"c"}}
            << QList<int>{1, 2, 4} << QList<bool>{false, false, false};
        QTest::newRow("text after a closing quote spoils only its record")
            << "\"a\"b,c\nd\n"
            << QList<QStringList>{{"a"}, {"d"}} << QList<int>{1, 2} << QList<bool>{true, false};
        QTest::newRow("a file that is only a BOM has no records")
            << bom << QList<QStringList>{} << QList<int>{} << QList<bool>{};
        QTest::newRow("BOM only at the start is dropped")
            << bom + "a," + bom << QList<QStringList>{{"a", bom}} << QList<int>{1}
            << QList<bool>{false};
    }
    void csvReaderFollowsTheUsualRules() {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, records);
        QFETCH(QList<int>, lines);
        QFETCH(QList<bool>, broken);
        const std::vector<cli::CsvRecord> read = cli::parseCsv(text);
        QCOMPARE(read.size(), static_cast<std::size_t>(records.size()));
        for (qsizetype i = 0; i < records.size(); ++i) {
            const auto& record = read[static_cast<std::size_t>(i)];
            QCOMPARE(record.line, lines[i]);
            QCOMPARE(!record.error.isEmpty(), broken[i]);
            if (!broken[i]) {
                QCOMPARE(record.fields, records[i]);
            }
        }
    }

    // One language throughout, the user's: the program's own texts and Qt's.
    void messagesFollowTheLocale_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("said"); // in --help, a usage error, a row, the summary
        QTest::addColumn<QString>("otherLanguage");
        const QStringList english{"Exit status: 0", "unknown option --bogus",
                                  "labels.csv:3: background '9' does not exist",
                                  "velmora-label: 1 written, 1 failed, "};
        const QString kanaOrKanji = QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]");
        QTest::newRow("C") << "C" << english << kanaOrKanji;
        QTest::newRow("en_US.UTF-8") << "en_US.UTF-8" << english << kanaOrKanji;
        QTest::newRow("ja_JP.UTF-8")
            << "ja_JP.UTF-8"
            << QStringList{"終了ステータス: 0", "--bogus というオプションはありません。",
                           "labels.csv:3: 背景「9」はありません",
                           "velmora-label: 1 枚を書き出し、1 行は失敗、"}
            << "Exit status|Unknown option|--help for usage| written, |Options:|Show this";
    }
    void messagesFollowTheLocale() {
        QFETCH(QString, lang);
        QFETCH(QStringList, said);
        QFETCH(QString, otherLanguage);
        writeFile(dir_.filePath("labels.csv"), "background,output\n0,a.bmp\n9,b.bmp\n");
        const Run help = runProgram({"--help"}, dir_.path(), {.lang = lang});
        const Run usage = runProgram({"--bogus"}, dir_.path(), {.lang = lang});
        const Run batch = runProgram({"--batch", "labels.csv"}, dir_.path(), {.lang = lang});
        QCOMPARE(help.exitCode, 0);
        QCOMPARE(usage.exitCode, 2);
        QCOMPARE(batch.exitCode, 1);
        const std::array streams{help.out, usage.err, batch.err, linesOf(batch.err).constLast()};
        const QRegularExpression other(otherLanguage);
        for (std::size_t i = 0; i < streams.size(); ++i) {
            QVERIFY2(streams[i].contains(said[static_cast<qsizetype>(i)]), qPrintable(streams[i]));
            QVERIFY2(!streams[i].contains(other), qPrintable(streams[i]));
        }
    }

    // A text is drawn as given even where it leaves its part of the artwork; the program says
    // where and by how much, and --strict refuses that label instead.
    void textsOffTheirRoomWarnOrFailWithStrict_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("runsOff");
        using label::TextItem;
        const QString defaultLine1 = label::textOf(label::defaultTexts(), TextItem::Line1);
        QTest::newRow("the default texts fit") << int(TextItem::Line1) << defaultLine1 << false;
        QTest::newRow("WWW crosses the stripes") << int(TextItem::Number) << "WWW" << true;
        QTest::newRow("30 W run past the bar") << int(TextItem::Line1) << QString(30, u'W') << true;
        QTest::newRow("75 W on line 2") << int(TextItem::Line2) << longLine << true;
        QTest::newRow("a long Japanese line 3")
            << int(TextItem::Line3) << (japanese + u' ').repeated(6).trimmed() << true;
        QTest::newRow("line breaks go back to the left edge and below the bar")
            << int(TextItem::Line3) << "TIME\r\nSAVES\r\nNINE\r\nTWICE" << true;
    }
    void textsOffTheirRoomWarnOrFailWithStrict() {
        QFETCH(int, item);
        QFETCH(QString, text);
        QFETCH(bool, runsOff);
        const auto textItem = static_cast<label::TextItem>(item);
        const QString key = cli::itemKey(textItem);
        // Row 2 has the editor's default text for the item, row 3 the text under test; the other
        // texts are left out, so empty.
        writeFile(dir_.filePath("labels.csv"),
                  "output," + key.toUtf8() + "\nfit.bmp," +
                      csvField(label::textOf(label::defaultTexts(), textItem)) + "\ntext.bmp," +
                      csvField(text) + "\n");
        const QString warning = expectedWarning(textItem, text);
        QCOMPARE(!warning.isEmpty(), runsOff);

        const Run loose = runProgram({"--batch", "labels.csv", "--out-dir", "loose"}, dir_.path());
        QVERIFY2(loose.exitCode == 0, qPrintable(loose.err));
        QStringList warned = linesOf(loose.err).filter(" warning: ");
        QCOMPARE(warned, runsOff ? QStringList{"velmora-label: labels.csv:3: warning: " + warning}
                                 : QStringList{});
        QTemporaryDir reference;
        const QByteArray drawn =
            rendererFile(0, onlyWith(textItem, text), reference.filePath("text.bmp"));
        QVERIFY(contents(dir_.filePath("loose/text.bmp")) == drawn);

        const Run strict =
            runProgram({"--batch", "labels.csv", "--out-dir", "strict", "--strict"}, dir_.path());
        QCOMPARE(strict.exitCode, runsOff ? 1 : 0);
        QCOMPARE(failedLines(strict.err), runsOff ? std::set<int>{3} : std::set<int>{});
        QVERIFY(dir_.exists("strict/fit.bmp"));
        QCOMPARE(dir_.exists("strict/text.bmp"), !runsOff);
    }

    // Sub-folders are made as needed below --out-dir; a CSV cannot write outside it unless
    // the user allows it.
    void outputsStayBelowTheOutputFolder_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("allowOutside");
        QTest::addColumn<QString>("writtenAt"); // in the test folder; empty when refused
        QTest::newRow("sub-folders made")
            << "doors/deck12/047.bmp" << false << "out/doors/deck12/047.bmp";
        QTest::newRow("climbing out") << "../escape.bmp" << false << "";
        QTest::newRow("climbing out from a sub-folder") << "a/../../escape.bmp" << false << "";
        QTest::newRow("out and back in") << "../out/back.bmp" << false << "out/back.bmp";
        QTest::newRow("absolute, outside") << "<here>/escape.bmp" << false << "";
        QTest::newRow("absolute, inside") << "<here>/out/in.bmp" << false << "out/in.bmp";
        QTest::newRow("absolute, allowed") << "<here>/escape.bmp" << true << "escape.bmp";
        QTest::newRow("climbing out into new folders, allowed")
            << "../made/here.bmp" << true << "made/here.bmp";
        // Beside the folder, under names that begin with its own.
        QTest::newRow("a file named like the folder") << "../outer.bmp" << false << "";
        QTest::newRow("into a folder named like it") << "../out-b/x.bmp" << false << "";
        QTest::newRow("absolute, into a folder named like it")
            << "<here>/out.d/x.bmp" << false << "";
        QTest::newRow("a name that ends in the folder's") << "../xout/y.bmp" << false << "";
    }
    void outputsStayBelowTheOutputFolder() {
        QFETCH(QString, output);
        QFETCH(bool, allowOutside);
        QFETCH(QString, writtenAt);
        output.replace("<here>", dir_.path());
        writeFile(dir_.filePath("labels.csv"), "output\n" + csvField(output) + "\n");
        QStringList arguments{"--batch", "labels.csv", "--out-dir", "out"};
        if (allowOutside) {
            arguments << "--allow-outside";
        }
        const Run run = runProgram(arguments, dir_.path());
        if (writtenAt.isEmpty()) {
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(failedLines(run.err), std::set<int>{2});
            const QString resolved =
                QDir::cleanPath(QDir(dir_.filePath("out")).absoluteFilePath(output));
            QVERIFY2(run.err.contains(resolved), qPrintable(run.err));
            // Refused by the rule, before any folder is opened on the way there.
            QVERIFY2(run.err.contains("lies outside the output folder '" + dir_.filePath("out")),
                     qPrintable(run.err));
            QVERIFY(!QFileInfo::exists(resolved));
            // Without openat2 the folders are walked one by one, and ".." would lead out.
            const Run old = runProgram(arguments, dir_.path(),
                                       {.prefix = {"env", "LD_PRELOAD=" VELMORA_FAILING_CALLS,
                                                   "ASAN_OPTIONS=detect_leaks=0:verify_asan_"
                                                   "link_order=0",
                                                   "VELMORA_SHIM_NO_OPENAT2=1"}});
            QCOMPARE(old.exitCode, 1);
            QVERIFY(!QFileInfo::exists(resolved));
            return;
        }
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QTemporaryDir reference;
        QVERIFY(contents(dir_.filePath(writtenAt)) ==
                rendererFile(0, texts("", "", "", ""), reference.filePath("x.bmp")));
        if (!writtenAt.contains(u'/')) {
            return;
        }
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat folder {};
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(dir_.filePath(writtenAt)).path()).constData(),
                        &folder),
                 0);
        QCOMPARE(folder.st_mode & 0777, 0777 & ~mask);
    }

    // --quiet and --strict mean the same whether the rows become bitmaps or a sheet: quiet shows
    // no progress bar on a terminal and no warning; strict fails the row whose text runs off its
    // room (on a sheet its place stays empty) and the run ends with status 1.
    void quietAndStrictAreTheSameForBitmapsAndSheets_data() {
        QTest::addColumn<QStringList>("output");
        QTest::newRow("bitmaps") << QStringList{"--out-dir", "out"};
        QTest::newRow("sheet") << QStringList{"--sheet", "A4", "-o", "out.pdf"};
    }
    void quietAndStrictAreTheSameForBitmapsAndSheets() {
        QFETCH(QStringList, output);
        const bool sheet = output.contains("--sheet");
        writeFile(dir_.filePath("labels.csv"), "output,number\na.bmp,1\nb.bmp,WWW\nc.bmp,3\n");
        const QStringList batch = QStringList{"--batch", "labels.csv", "--force"} + output;

        Terminal loudTerminal;
        const Run loud = runProgram(batch, dir_.path(), {.errorTerminal = loudTerminal.name()});
        QCOMPARE(loud.exitCode, 0);
        const QString shown = QString::fromUtf8(loudTerminal.written());
        QVERIFY2(shown.contains("3/3 rows"), qPrintable(shown));
        // A sheet measures the texts against their rooms only when --strict asks for it.
        QCOMPARE(shown.contains("labels.csv:3: warning: number runs"), !sheet);

        Terminal quietTerminal;
        const Run quiet = runProgram(batch + QStringList{"--quiet"}, dir_.path(),
                                     {.errorTerminal = quietTerminal.name()});
        QCOMPARE(quiet.exitCode, 0);
        QCOMPARE(quietTerminal.written(), QByteArray());

        QVERIFY(QFile::remove(sheet ? dir_.filePath("out.pdf") : dir_.filePath("out/b.bmp")));
        const Run strict = runProgram(batch + QStringList{"--strict"}, dir_.path());
        QCOMPARE(strict.exitCode, 1);
        static const QRegularExpression ours(QStringLiteral("^velmora-label: "));
        const QStringList said = linesOf(strict.err).filter(ours);
        QVERIFY2(said.size() == 2 &&
                     said.front().startsWith("velmora-label: labels.csv:3: number "
                                             "runs") &&
                     said.front().endsWith("(with --strict this label was not written)"),
                 qPrintable(strict.err));
        if (sheet) {
            // The summary goes on with the time and the next free place of the sheet.
            static const QRegularExpression summary(QStringLiteral(
                "out\\.pdf: 2 labels on 1 page; 1 rows failed and their places were left empty, "
                "[0-9.]+ s; next: --first 4$"));
            QVERIFY2(summary.match(said.constLast()).hasMatch(), qPrintable(strict.err));
        } else {
            QVERIFY(!dir_.exists("out/b.bmp"));
            QVERIFY2(said.constLast().contains("2 written, 1 failed"), qPrintable(strict.err));
        }
    }

    // -o - for pipes, a terminal refused; one summary line at the end of a batch, and with
    // --quiet nothing but errors.
    void pipesQuietRunsAndTheSummary() {
        QTemporaryDir reference;
        const LabelTexts seven = onlyWith(label::TextItem::Number, "7");
        const Run piped = runProgram({"--number", "7", "-o", "-", "-q"}, dir_.path());
        QVERIFY2(piped.exitCode == 0, qPrintable(piped.err));
        QVERIFY(piped.outBytes == rendererFile(0, seven, reference.filePath("7.bmp")));
        QCOMPARE(piped.err, QString());
        const Run png = runProgram({"--number", "7", "-o", "-", "--format", "png"}, dir_.path());
        QVERIFY(velmora_test::samePixels(QImage::fromData(png.outBytes, "PNG"),
                                         QImage(reference.filePath("7.bmp"))));

        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(terminal >= 0 && ::grantpt(terminal) == 0 && ::unlockpt(terminal) == 0);
        const Run refused = runProgram({"-o", "-"}, dir_.path(),
                                       {.terminal = QString::fromLocal8Bit(::ptsname(terminal))});
        ::close(terminal);
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains("terminal"), qPrintable(refused.err));

        writeFile(dir_.filePath("labels.csv"), "output,number\na.bmp,1\nb.bmp,1234\nc.bmp,WWW\n");
        const Run loud = runProgram({"--batch", "labels.csv", "--out-dir", "loud"}, dir_.path());
        QCOMPARE(loud.exitCode, 1);
        QVERIFY2(loud.err.contains("labels.csv:4: warning: number runs"), qPrintable(loud.err));
        static const QRegularExpression summary(
            QStringLiteral("^velmora-label: 2 written, 1 failed, \\d+\\.\\d s$"));
        QVERIFY2(summary.match(linesOf(loud.err).constLast()).hasMatch(), qPrintable(loud.err));

        const Run quiet =
            runProgram({"--batch", "labels.csv", "--out-dir", "quiet", "--quiet"}, dir_.path());
        QCOMPARE(quiet.exitCode, 1);
        const QStringList said = linesOf(quiet.err);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.front().startsWith("velmora-label: labels.csv:3: number has 4 characters"),
                 qPrintable(quiet.err));
        QVERIFY(dir_.exists("quiet/a.bmp") && dir_.exists("quiet/c.bmp"));
    }
};

VELMORA_TEST_MAIN(CliTest)

#include "tst_cli.moc"
