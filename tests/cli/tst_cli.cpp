/*
 * Drives the label program as a child process and holds its exit status, its two output streams
 * and the files it leaves against the editor's and the renderer's own results. A slot ending in
 * _data fills a table, and the slot of the same name without the ending runs once for each row,
 * fetching the columns by name. Both sides of a test meet in one temporary folder, which is the
 * program's working directory, so relative names in the arguments and in labels.csv land where the
 * test looks. The progress line and the bitmap writer are called directly, without a child
 * process.
 */
#include "tests/support/label_program.h"

#include "cli/progress.h"

using namespace velmora_test::program;

// Qt Test finds the tests through the private slots, so a new test must be declared among them,
// and its table must carry its exact name with _data added.
class CliTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    // This holds a path and not the folder itself; it points at something real only while folder_
    // is alive.
    QDir dir_;

private slots:
    // Qt Test calls this before each row of a table, not just once for each test, so rows can
    // reuse names such as labels.csv and x.bmp without meeting an earlier row's files. The _data
    // slots run before it, so they must not touch dir_.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        dir_ = QDir(folder_->path());
    }
    // Runs after a failed row too, since a failing QVERIFY or QCOMPARE only returns from the test
    // slot; destroying the QTemporaryDir deletes what the row left behind.
    void cleanup() { folder_.reset(); }

    // The shared table has to supply the columns background, texts and omitTexts, because QFETCH
    // below looks them up by these names and types.
    void bitmapIsTheEditorsFileByteForByte_data() { editorCases(); }
    void bitmapIsTheEditorsFileByteForByte() {
        QFETCH(int, background);
        QFETCH(LabelTexts, texts);
        QFETCH(bool, omitTexts);
        const QByteArray editor = editorsFile(background, texts, dir_.filePath("editor.bmp"));
        QStringList arguments{"--background", QString::number(background), "-o", "cli.bmp"};
        // A row with omitTexts gives the program no text option at all, so what it does with
        // missing texts is compared with the editor's file as well.
        if (!omitTexts) {
            arguments << textOptions(texts);
        }
        const Run run = runProgram(arguments, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // An empty reference would equal an empty output, so the comparison below means something
        // only once this holds.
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
        // Were one of these lines empty, the rows with --editor-texts could not tell a text that
        // was filled in from one that was left empty.
        QVERIFY(!startup[1].isEmpty() && !startup[2].isEmpty() && !startup[3].isEmpty());
        // Puts the row's number and first line in front of the editor's second and third lines,
        // which no --editor-texts row sets itself.
        const auto startupWith = [&startup](const QString& number, const QString& line1) {
            return texts(number, line1, startup[2], startup[3]);
        };
        // Both ways of making the label end in out/x.bmp: here -o names the whole path, while the
        // batch rows name x.bmp and --out-dir adds the folder. The test can then look in one
        // place.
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
        // The header has a line1 column, so its empty cell counts as given and stays empty; line2
        // and line3 have no column and are filled from the editor. The row before differs only in
        // lacking the line1 column, and there the editor's line1 appears.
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
        // -o does not make a missing folder unless --parents is given, so the rows without a batch
        // would fail if this folder were not there first.
        QVERIFY(dir_.mkpath("out"));
        const Run run = runProgram(arguments, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // No row names a background, so the reference with background 0 also pins down which one
        // the program takes by itself.
        const QByteArray editor = editorsFile(0, shown, dir_.filePath("editor.bmp"));
        QVERIFY(contents(dir_.filePath("out/x.bmp")) == editor);
        // The program's file already equals the reference here; comparing the editor's opening
        // label with the same reference ties all three together.
        if (asTheEditorOpens) {
            QVERIFY(editorsStartupFile(dir_.filePath("opened.bmp")) == editor);
        }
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
        // No x.csv exists in the folder, so naming --jobs in the answer shows that the value 0 is
        // what was refused, not the missing file. The row with --line1 and a batch works the same
        // way.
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
        // Help and version are answers and belong on standard output; what goes with a failing
        // status belongs on standard error. Looking in the other stream would let a misdirected
        // message pass.
        const QString& stream = exitCode == 0 ? run.out : run.err;
        QVERIFY2(stream.contains(said), qPrintable(stream));
        // Several of the refused command lines do name x.bmp as output, so this shows that they
        // are turned down before a file is made.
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
        // 100 rows in 5 seconds make 20 labels/s. With the size at -1 there is nothing to take a
        // share of, so the bar, the percentage and the time left are all absent, although 5000
        // bytes were read.
        QTest::newRow("a pipe") << qint64(100) << qint64(5000) << qint64(-1) << qint64(-1) << 5.0
                                << "100 rows  20 labels/s";
        // 5000 of 10000 bytes is 50%, which fills 15 of the bar's 30 cells. Half the file took 2
        // seconds, so the other half is reckoned at 2 more.
        QTest::newRow("half a file")
            << qint64(100) << qint64(5000) << qint64(10000) << qint64(-1) << 2.0
            << "[###############---------------] 100 rows  50 labels/s  50% read  0:02 left";
        // 1% of 30 cells is 0.3, which is rounded down to an empty bar. The rate of 3 / 0.5 = 6 is
        // shown, but half a second is too short to give a time left.
        QTest::newRow("a file just begun")
            << qint64(3) << qint64(100) << qint64(10000) << qint64(-1) << 0.5
            << "[------------------------------] 3 rows  6 labels/s  1% read";
        // Once the total is known the bar follows the rows instead of the bytes: 100/400 of 30
        // cells is 7.5, drawn as 7. The 300 rows left at 50 a second give 0:06, and the share read
        // is dropped even though all 9000 bytes are in.
        QTest::newRow("the rows counted")
            << qint64(100) << qint64(9000) << qint64(9000) << qint64(400) << 2.0
            << "[#######-----------------------] 100/400 rows  50 labels/s  0:06 left";
        // The total alone is enough for a bar, even where the input's size was never known. With
        // 400 of 400 rows done nothing is left, so no time is shown.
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
        // Only the total is turned from -1 into an absent value; an unknown input size is handed
        // on as -1.
        const label::batch::BatchProgress progress{done, bytesRead, inputSize,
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
        // The message names the option without its joined value, so the part from the equals sign
        // on must be cut off before the name is looked up.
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
        // --line is one character short of three options at once, so none of them can be preferred
        // and the answer lists them all.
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
        // The whole first line is compared rather than searched, so a suggestion tacked on to a
        // name that is near none would fail the row.
        QCOMPARE(linesOf(run.err).constFirst(), said);
        QVERIFY(run.out.isEmpty());
        // The correctly spelt -o x.bmp beside the slip must have no effect: one unknown option
        // stops the run before anything is written.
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
        // The prefix goes in front of the program's command line, so env removes the variable for
        // the child alone and the test's own environment stays as it is.
        const Run run =
            runProgram(arguments, dir_.path(), {.prefix = {"env", "-u", "XDG_RUNTIME_DIR"}});
        QCOMPARE(run.exitCode, 0);
        // A run that says nothing passes too, since the loop then has no line to look at; a line
        // from a library fails because it lacks the program's name in front.
        for (const QString& line : linesOf(run.err)) {
            QVERIFY2(line.startsWith(u"velmora-label: "), qPrintable(run.err));
        }
        QVERIFY2(!run.err.contains(u"XDG_RUNTIME_DIR"), qPrintable(run.err));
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
                // Each channel grows at its own pace along x, y or both, and the remainder keeps
                // it within 0 to 255. Pixel (1, 0) is (7, 0, 29) and (0, 1) is (0, 13, 29), so
                // rows in the wrong order or swapped channels do not go unnoticed.
                picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + y) * 29 % 256));
            }
        }
        picture.setDotsPerMeterX(3780);
        picture.setDotsPerMeterY(3780);
        const QByteArray bytes = platform::bitmapBytes(picture);
        // A bitmap row takes 3 bytes a pixel, rounded up to a multiple of 4. Width 283 gives 849
        // bytes and so 852 with padding, while width 284 gives exactly 852 and gets none.
        const int rowBytes = (size.width() * 3 + 3) / 4 * 4;
        // The two headers take 14 and 40 bytes, 54 in all, and the pixel rows follow at once. The
        // file's own size stands at offset 2 and the horizontal resolution at offset 38, both
        // little-endian.
        QCOMPARE(bytes.size(), 54 + rowBytes * size.height());
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 2), quint32(bytes.size()));
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 38), quint32(3780));
        QBuffer buffer;
        buffer.setData(bytes);
        // Qt's reader is a second opinion on the header and the row order; the checks above would
        // also pass for a file with its pixels in the wrong places.
        QImageReader reader(&buffer, "BMP");
        const QImage read = reader.read();
        QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
        QVERIFY(velmora_test::samePixels(read, picture));
    }

    // One language throughout, the user's: the program's own texts and Qt's.
    void messagesFollowTheLocale_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("said"); // in --help, a usage error, a row, the summary
        QTest::addColumn<QString>("otherLanguage");
        const QStringList english{"Exit status: 0", "unknown option --bogus",
                                  "labels.csv:3: background '9' does not exist",
                                  "velmora-label: 1 written, 1 failed, "};
        // Matches a single kana or kanji, so one untranslated Japanese word anywhere in an English
        // run is enough to fail it. The Japanese row searches for a few telling English phrases
        // instead.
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
        // One row that succeeds and one that fails bring both a row's error and a summary with
        // both counts into a single run, which therefore ends with status 1.
        writeFile(dir_.filePath("labels.csv"), "background,output\n0,a.bmp\n9,b.bmp\n");
        const Run help = runProgram({"--help"}, dir_.path(), {.lang = lang});
        const Run usage = runProgram({"--bogus"}, dir_.path(), {.lang = lang});
        const Run batch = runProgram({"--batch", "labels.csv"}, dir_.path(), {.lang = lang});
        QCOMPARE(help.exitCode, 0);
        QCOMPARE(usage.exitCode, 2);
        QCOMPARE(batch.exitCode, 1);
        // The order must match that of the column said, as both are read with the same index. The
        // batch's last line is listed again by itself, so that the summary is found at the end and
        // not just somewhere.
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
        const QString key = label::batch::itemKey(textItem);
        // Row 2 has the editor's default text for the item, row 3 the text under test; the other
        // texts are left out, so empty.
        writeFile(dir_.filePath("labels.csv"),
                  "output," + key.toUtf8() + "\nfit.bmp," +
                      csvField(label::textOf(label::defaultTexts(), textItem)) + "\ntext.bmp," +
                      csvField(text) + "\n");
        // The helper works out the warning independently of the child process. Checking it against
        // runsOff first keeps the table and the helper from drifting apart unnoticed.
        const QString warning = expectedWarning(textItem, text);
        QCOMPARE(!warning.isEmpty(), runsOff);

        const Run loose = runProgram({"--batch", "labels.csv", "--out-dir", "loose"}, dir_.path());
        QVERIFY2(loose.exitCode == 0, qPrintable(loose.err));
        QStringList warned = linesOf(loose.err).filter(" warning: ");
        // The whole list is compared, so a warning for row 2, whose default text fits, would fail
        // the test just as a missing one for row 3 would.
        QCOMPARE(warned, runsOff ? QStringList{"velmora-label: labels.csv:3: warning: " + warning}
                                 : QStringList{});
        QTemporaryDir reference;
        const QByteArray drawn =
            rendererFile(0, onlyWith(textItem, text), reference.filePath("text.bmp"));
        // A warning must not change the picture: the label is compared with one the renderer draws
        // directly from the same text, with nothing cut or shrunk.
        QVERIFY(contents(dir_.filePath("loose/text.bmp")) == drawn);

        const Run strict =
            runProgram({"--batch", "labels.csv", "--out-dir", "strict", "--strict"}, dir_.path());
        QCOMPARE(strict.exitCode, runsOff ? 1 : 0);
        QCOMPARE(failedLines(strict.err), runsOff ? std::set<int>{3} : std::set<int>{});
        // The refused row 3 must not take its neighbour along; row 2 is still written although the
        // run ends with status 1.
        QVERIFY(dir_.exists("strict/fit.bmp"));
        QCOMPARE(dir_.exists("strict/text.bmp"), !runsOff);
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
        // The same batch runs three times onto the same output names, so --force is needed for the
        // second and third run to replace what is there.
        const QStringList batch = QStringList{"--batch", "labels.csv", "--force"} + output;

        // The bar is drawn only when standard error is a terminal, so the loud and the quiet run
        // each get one of their own; with a shared one the quiet run's silence could not be told
        // from the loud run's output.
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

        // The runs before have written this file, and removing it first makes its absence after
        // the strict run proof of a refusal. The removal succeeding also shows that --quiet did
        // not keep the file from being made.
        QVERIFY(QFile::remove(sheet ? dir_.filePath("out.pdf") : dir_.filePath("out/b.bmp")));
        const Run strict = runProgram(batch + QStringList{"--strict"}, dir_.path());
        QCOMPARE(strict.exitCode, 1);
        static const QRegularExpression ours(QStringLiteral("^velmora-label: "));
        const QStringList said = linesOf(strict.err).filter(ours);
        // Exactly two lines are expected, the error for row 3 first and the summary last; rows 2
        // and 4 must add nothing.
        QVERIFY2(said.size() == 2 &&
                     said.front().startsWith("velmora-label: labels.csv:3: number "
                                             "runs") &&
                     said.front().endsWith("(with --strict this label was not written)"),
                 qPrintable(strict.err));
        // The failed row keeps its place on the sheet: three rows use up places 1 to 3 although
        // only 2 labels are printed, so the next free place is 4.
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
        // This call also writes 7.bmp, which the PNG check below reads, so the two must stay in
        // this order.
        QVERIFY(piped.outBytes == rendererFile(0, seven, reference.filePath("7.bmp")));
        QCOMPARE(piped.err, QString());
        const Run png = runProgram({"--number", "7", "-o", "-", "--format", "png"}, dir_.path());
        // Pixels are compared here and not bytes, because the two formats store the same picture
        // differently.
        QVERIFY(velmora_test::samePixels(QImage::fromData(png.outBytes, "PNG"),
                                         QImage(reference.filePath("7.bmp"))));

        // Opens the master side of a pseudo-terminal; its other side can be opened by name only
        // after grantpt and unlockpt. The master has to stay open until the child has finished,
        // which is why it is closed after the run.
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

        // A folder of its own keeps the files of the loud run out of the way, so that this run
        // neither collides with them nor borrows them for the check at the end.
        const Run quiet =
            runProgram({"--batch", "labels.csv", "--out-dir", "quiet", "--quiet"}, dir_.path());
        QCOMPARE(quiet.exitCode, 1);
        const QStringList said = linesOf(quiet.err);
        // The loud run gave a warning and a summary besides this error; one remaining line shows
        // that --quiet drops both and keeps the error.
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.front().startsWith("velmora-label: labels.csv:3: number has 4 characters"),
                 qPrintable(quiet.err));
        QVERIFY(dir_.exists("quiet/a.bmp") && dir_.exists("quiet/c.bmp"));
    }
};

// The class has Q_OBJECT in a source file and not in a header, so the generated moc file must be
// included below, after the class and under this file's name, or the build fails.
VELMORA_TEST_MAIN(CliTest)

#include "tst_cli.moc"
