#include "velmora_test.h"

#include <csv.h>
#include <form1.h>
#include <label_layout.h>
#include <label_renderer.h>
#include <output_file.h>
#include <picturebox.h>
#include <pictures.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <set>

using label::LabelTexts;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runProgram(const QStringList& arguments, const QString& workingDirectory) {
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(VELMORA_LABEL_PROGRAM), arguments);
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit) {
        qFatal("velmora-label did not finish: %s", qPrintable(process.errorString()));
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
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
    static const QRegularExpression pattern(QStringLiteral("labels\\.csv:(\\d+): "));
    std::set<int> lines;
    for (const auto& match : pattern.globalMatch(err)) {
        lines.insert(match.captured(1).toInt());
    }
    return lines;
}

const QString longLine = QString(75, u'W'); // far wider than the canvas
const QString japanese = QStringLiteral("品番 ラベル テスト");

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
        QTest::newRow("defaults, nothing given") << 0 << label::defaultTexts() << true;
        QTest::newRow("all empty") << 0 << texts("", "", "", "") << false;
        for (int i = 0; i < label::backgroundCount; ++i) {
            QTest::addRow("background %d", i)
                << i << texts("123", "LINE ONE", "LINE TWO", "3") << false;
        }
        QTest::newRow("clipped long line") << 2 << defaultsWith(TextItem::Line2, longLine) << false;
        QTest::newRow("japanese") << 4 << texts("日本語", japanese, japanese, "全角　スペース")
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
        const LabelTexts defaults = label::defaultTexts();
        const QStringList none;
        QTest::newRow("quoted comma, quote and line break; lines counted across it")
            << header + "1,\"9,9\",\"SAY \"\"HI\"\"\",\"TWO\nLINES\",,a.bmp\n"
                        "7,1,2,3,4,bad.bmp\n"
            << none << 1
            << ExpectedFiles{{"a.bmp", 1, texts("9,9", "SAY \"HI\"", "TWO\r\nLINES", "")}}
            << std::set<int>{4};
        QTest::newRow("BOM, CR LF, columns in any order, left-out columns default")
            << QByteArray("\xEF\xBB\xBFoutput,line3,background\r\nb.png,HELLO,2\r\n\r\n") << none
            << 0 << ExpectedFiles{{"b.png", 2, defaultsWith(label::TextItem::Line3, "HELLO")}}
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
            << header + "0,1,A,B,C,no/such/folder/a.bmp\n0,1,A,B,C,a.gif\n0,1,A,B,C,c.bmp\n"
            << none << 1 << ExpectedFiles{{"c.bmp", 0, texts("1", "A", "B", "C")}}
            << std::set<int>{2, 3};
        QTest::newRow("forced format wins over the extension")
            << QByteArray("output\nd.bmp\n") << QStringList{"--format", "png"} << 0
            << ExpectedFiles{{"d.bmp", 0, defaults}} << std::set<int>{};
        QTest::newRow("unclosed quote fails from its row on")
            << header + "0,1,A,B,C,e.bmp\n0,\"1,A,B,C,f.bmp\n0,1,A,B,C,g.bmp\n"
            << none << 1 << ExpectedFiles{{"e.bmp", 0, texts("1", "A", "B", "C")}}
            << std::set<int>{3};
        QTest::newRow("header without output is a usage error")
            << QByteArray("background,number\n0,1\n") << none << 2 << ExpectedFiles{}
            << std::set<int>{};
        QTest::newRow("unknown column is a usage error")
            << QByteArray("background,line 1,output\n0,A,h.bmp\n") << none << 2 << ExpectedFiles{}
            << std::set<int>{};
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

        const Run run =
            runProgram(QStringList{"--batch", "labels.csv"} + extraArguments, dir_.path());
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        QCOMPARE(failedLines(run.err), failed);

        QStringList expectedNames{"labels.csv", "old.bmp"};
        QTemporaryDir reference;
        for (const Expected& file : written) {
            const QString path = reference.filePath(file.name);
            QByteArray bytes = rendererFile(file.background, file.texts, path);
            if (file.name.endsWith(".png") || extraArguments.contains("png")) {
                const QImage image = QImage(dir_.filePath(file.name), "PNG");
                QVERIFY2(!image.isNull(), qPrintable(file.name));
                QVERIFY(velmora_test::samePixels(image, QImage(path, "BMP")));
            } else {
                QVERIFY2(contents(dir_.filePath(file.name)) == bytes, qPrintable(file.name));
            }
            if (!expectedNames.contains(file.name)) {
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

    void commandLineAnswers_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // on standard output for 0, else on standard error
        QTest::newRow("version") << QStringList{"--version"} << 0 << "velmora-label 1.0.1\n";
        QTest::newRow("help in both languages")
            << QStringList{"--help"} << 0 << "終了コード / exit status";
        QTest::newRow("over-long number")
            << QStringList{"--number", "1234", "-o", "x.bmp"} << 1 << "number が 4 文字あります";
        QTest::newRow("unknown background")
            << QStringList{"-b", "9", "-o", "x.bmp"} << 1 << "背景「9」はありません";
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
};

VELMORA_TEST_MAIN(CliTest)

#include "tst_cli.moc"
