/*
 * Runs the label program as a child process on CSV files written into a fresh temporary folder,
 * then judges it by its exit status, the line numbers on its standard error and the files it
 * leaves. Expected labels come from the renderer or the editor, so a batch label is held against
 * an independent drawing. The last tests skip the process and call the CSV reader and the batch
 * runner directly, handing them their input through a read function that can split or fail at a
 * chosen point. Throughout, status 0 stands for a batch with no failed row, 1 for one that failed
 * in part and 2 for a request that was refused as a whole.
 */
#include "tests/support/label_program.h"

using namespace velmora_test::program;

class BatchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    // Points into the folder that folder_ owns, so its path is good only between init() and
    // cleanup(). Tests pass dir_.path() as the working directory, which is why relative names in a
    // CSV land here.
    QDir dir_;

private slots:
    // Qt Test calls this before each test function and again before each of its data rows, so no
    // row sees the files of another and the same output names can be used over and over.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        dir_ = QDir(folder_->path());
    }
    // Destroying the QTemporaryDir deletes the folder with all that the test and the program put
    // there, even after a failed check has left the test early.
    void cleanup() { folder_.reset(); }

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
        // The encoder puts a replacement where a character has no CP932 code. Without this check
        // such a loss would show up later as a difference between labels and be blamed on the
        // program.
        QVERIFY(!toCp932.hasError());

        // The three runs make files of the same names, so each gets an output folder of its own;
        // in a shared one the later runs would meet existing files and, without --force, keep
        // them.
        const Run utf8 = runProgram({"--batch", "utf8.csv", "--out-dir", "utf8"}, dir_.path());
        QVERIFY2(utf8.exitCode == 0, qPrintable(utf8.err));
        // Both files are read with --encoding cp932. For bom.csv that name is false on purpose:
        // its bytes are UTF-8, and equal labels show that the byte-order mark outweighs the
        // option.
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
        // The twins agreeing with each other would also hold if all of them were wrong in the same
        // way, so one Japanese label is compared with what the renderer draws from the text
        // itself.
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
        // The CSV file is a good one whose row would make x.bmp. The refusal can thus come only
        // from the arguments, and the missing x.bmp shows that they were judged before any label
        // was written.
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
        // Each value is placed inside a field between ASCII text and a comma. The cases cover
        // bytes that cannot begin a character, lead bytes with an impossible second byte, and
        // well-formed pairs to which no character is assigned.
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("a byte no character begins with, 0x80") << QByteArray("\x80");
        QTest::newRow("a byte no character begins with, 0xA0") << QByteArray("\xA0");
        QTest::newRow("a byte no character begins with, 0xFD") << QByteArray("\xFD");
        QTest::newRow("a byte no character begins with, 0xFF") << QByteArray("\xFF");
        QTest::newRow("a lead byte before a space") << QByteArray("\x82 ");
        QTest::newRow("a lead byte before DEL") << QByteArray("\x81\x7F");
        QTest::newRow("a lead byte at the value's end") << QByteArray("\x82");
        QTest::newRow("a pair no character has") << QByteArray("\x85\x40");
        // The literal is split because a hex escape takes in as many hex digits as follow: written
        // in one piece, \x43CD would be read as a single escape instead of the byte 0x43 and the
        // letters CD.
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
        // The bad bytes are joined on after encoding and followed at once by the comma. For the
        // lone 0x82 this means that the comma must not be swallowed as the second half of a
        // character.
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
        // The columns are in an order unlike that of LabelTexts, so a program that went by
        // position instead of by header name would mix up the texts.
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
        // Eight copies of five cases make 40 rows. The copies are the outer loop, so neighbouring
        // rows differ and the four jobs are likely to draw different labels at the same moment,
        // which is when shared drawing state would show.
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
            // The editor's file is made once for each case and held against all eight copies byte
            // for byte, so a label that differs in one copy alone is found and named.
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
        // The byte-order mark stands right before the word output; left in place it would change
        // that column's name and the header would lack the one column it must have. The empty line
        // at the end is no row and gives no error.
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
        // The two spellings name one file, so the second row must lose although the rows may be
        // worked on by several threads. The expected label is that of the first row, which makes
        // the outcome depend on the order of the rows and not on timing.
        QTest::newRow("second row naming the same file")
            << header + "0,1,A,B,C,same.bmp\n1,2,A,B,C,./same.bmp\n"
            << none << 1 << ExpectedFiles{{"same.bmp", 0, texts("1", "A", "B", "C")}}
            << std::set<int>{3};
        // old.bmp is a plain file, so it cannot serve as the folder of a.bmp. The second row fails
        // by its extension, and the third shows that neither failure stops the batch.
        QTest::newRow("unwritable output and unknown extension")
            << header + "0,1,A,B,C,old.bmp/a.bmp\n0,1,A,B,C,a.gif\n0,1,A,B,C,c.bmp\n"
            << none << 1 << ExpectedFiles{{"c.bmp", 0, texts("1", "A", "B", "C")}}
            << std::set<int>{2, 3};
        // The file keeps the name d.bmp but holds PNG data, which is why the body also looks at
        // the arguments and not just at the extension when it picks how to compare.
        QTest::newRow("forced format wins over the extension")
            << QByteArray("output\nd.bmp\n") << QStringList{"--format", "png"} << 0
            << ExpectedFiles{{"d.bmp", 0, leftOut}} << std::set<int>{};
        QTest::newRow("unclosed quote fails from its row on")
            << header + "0,1,A,B,C,e.bmp\n0,\"1,A,B,C,f.bmp\n0,1,A,B,C,g.bmp\n"
            << none << 1 << ExpectedFiles{{"e.bmp", 0, texts("1", "A", "B", "C")}}
            << std::set<int>{3};
        // The rows are written with @ and converted afterwards, since a QByteArray built from a
        // plain literal ends at the first NUL. System calls end a name there too: unrefused, both
        // of the first two rows would write n.bmp, and the third, whose name ends in .png, would
        // write hidden.bmp.
        QTest::newRow("NUL in a name is refused, not cut short")
            << header + QByteArray("0,1,A,B,C,n.bmp@a.bmp\n0,1,A,B,C,n.bmp@b.bmp\n"
                                   "0,1,A,B,C,hidden.bmp@.png\n0,1,A,B,C,ok.bmp\n")
                            .replace('@', '\0')
            << none << 1 << ExpectedFiles{{"ok.bmp", 0, texts("1", "A", "B", "C")}}
            << std::set<int>{2, 3, 4};
        // alias is a link to real, so the paths differ as text but reach the same file. With
        // --force the rule about existing files is out of play, and the second row can fail only
        // for naming a file the batch already has.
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
        // 251 letters and the extension make 255 bytes, the longest name common Linux file systems
        // take. A scratch file named by adding something to the label's name would be too long
        // here and the write would fail.
        const QByteArray longestName = QByteArray(251, 'n') + ".bmp";
        QTest::newRow("longest name the folder takes, replacing")
            << header + "0,1,A,B,C," + longestName + "\n"
            << QStringList{"--force"} << 0
            << ExpectedFiles{{QString::fromLatin1(longestName), 0, texts("1", "A", "B", "C")}}
            << std::set<int>{};
        QTest::newRow("header without output is a usage error")
            << QByteArray("background,number\n0,1\n") << none << 2 << ExpectedFiles{}
            << std::set<int>{};
        // The name with a space in it is not the column line1. With --strict it ends the run
        // before any row; without it, as in the next case, the column is ignored and the label has
        // its background but no text.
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
        // The link's target is relative and is resolved from the folder that holds the link, so
        // alias leads to the folder real made just above.
        QVERIFY(QFile::link("real", dir_.filePath("alias")));

        const Run run =
            runProgram(QStringList{"--batch", "labels.csv"} + extraArguments, dir_.path());
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        // The set must match exactly: a line reported without cause fails the test just as a
        // missing one does.
        QCOMPARE(failedLines(run.err), failed);

        QStringList expectedNames{"labels.csv", "old.bmp"};
        // The reference labels go to a second folder, since files drawn beside the program's own
        // output would turn up in the listing checked at the end.
        QTemporaryDir reference;
        for (const Expected& file : written) {
            const QString path = reference.filePath(file.name);
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QByteArray bytes = rendererFile(file.background, file.texts, path);
            // The reference is a BMP file whatever its name says, so PNG output is compared by
            // pixels. Both formats are given to QImage outright, because d.bmp holds PNG data
            // under --format png and the reference for b.png holds a BMP.
            if (file.name.endsWith(".png") || extraArguments.contains("png")) {
                const QImage image = QImage(dir_.filePath(file.name), "PNG");
                QVERIFY2(!image.isNull(), qPrintable(file.name));
                QVERIFY(velmora_test::samePixels(image, QImage(path, "BMP")));
            } else {
                QVERIFY2(contents(dir_.filePath(file.name)) == bytes, qPrintable(file.name));
            }
            // The final listing covers the top folder alone, so labels in subfolders are left out
            // of it. The check for a name already present matters for old.bmp under --force, which
            // is in the list from the start.
            if (!expectedNames.contains(file.name) && !file.name.contains(u'/')) {
                expectedNames << file.name;
            }
        }
        // In each case run without --force the older file must still have its bytes, including the
        // cases that never name it.
        if (!extraArguments.contains("--force")) {
            QCOMPARE(contents(dir_.filePath("old.bmp")), old);
        }
        // Nothing else: no half-written or scratch files left behind.
        QStringList present = dir_.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        // The listing and the expected names are built in different orders, so both are sorted
        // before they are compared.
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
        // The second output goes through a folder sub that the test never makes, and must still
        // come out as out/b.bmp.
        QTest::newRow("relative outputs under --out-dir")
            << QByteArray("output\na.bmp\nsub/../b.bmp\n") << QStringList{"--out-dir", "out"} << 0
            << "" << QStringList{"out/a.bmp", "out/b.bmp"};
        QTest::newRow("relative outputs under the current folder")
            << QByteArray("output\na.bmp\n") << none << 0 << "" << QStringList{"a.bmp"};
        // The NUL is expected on standard error as a backslash and a zero. Printed raw or cut off
        // there, the message would name a file other than the one in the row.
        QTest::newRow("a name is shown whole, NUL and all")
            << QByteArray("output\nn.bmp@a.bmp\n").replace('@', '\0') << none << 1
            << "n.bmp\\0a.bmp" << QStringList{};
        QTest::newRow("an empty input has no header")
            << QByteArray() << none << 2 << "(standard input)" << QStringList{};
    }
    // Closed, standard input is empty: its number must not go to a file the toolkit opens.
    void closedStandardInputIsEmpty() {
        // The shell closes descriptor 0 and exec puts the program in its place, with $0 as its
        // path. A newly opened file gets the lowest free number, so the first file the program
        // opened would become its standard input and be read as CSV. The second check tells an
        // empty input from a failed read.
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
        // The CSV is given to the program's standard input, and the dash after --batch tells it to
        // read there.
        const Run run = runProgram(QStringList{"--batch", "-"} + arguments, dir_.path(), {{}, csv});
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        for (const QString& name : written) {
            QVERIFY2(dir_.exists(name), qPrintable(name));
        }
    }

    // The first labels are written while the file is still coming: nothing waits for its end.
    void batchStartsBeforeItsInputEnds() {
        // The process is driven directly because the test must act between two pieces of input,
        // while runProgram returns after the run is over.
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        process.start(QStringLiteral(VELMORA_LABEL_PROGRAM), {"--batch", "-", "--jobs", "2"});
        process.write("output\nfirst.bmp\n");
        // The input is still open here, so a program that waited for its end would never make
        // first.bmp and the check would time out. Waiting this way also runs the event loop, which
        // QProcess needs to send the bytes written above.
        QTRY_VERIFY_WITH_TIMEOUT(dir_.exists("first.bmp"), 60'000);
        process.write("second.bmp\n");
        // Closing the channel is what lets the program see the end of its input; without it
        // waitForFinished would run into its time limit.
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
        // /dev/zero gives NUL bytes and no line end, so the header itself never ends. No row
        // exists that could be blamed, hence status 2 and an empty set of lines.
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
        // In the piped case the good row must have been written in spite of what followed, and the
        // message must name the limit at which the reading stopped.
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
        // The limit counts the processes and threads of the user, so with 1 allowed the program
        // cannot start a helper. All five labels are still expected with status 0, so the work
        // must get done without one.
        QTest::newRow("no thread may start")
            << QStringList{"--nproc=1:1"} << true << "3" << 0 << true;
        QTest::newRow("fewer threads than jobs")
            << QStringList{"--nproc=2:2"} << true << "3" << 0 << true;
        // There are five rows to share among 100000 jobs, so the number asked for must not be
        // taken as a number of threads to start at any cost.
        QTest::newRow("far more jobs than sane") << QStringList{} << false << "100000" << 0 << true;
        // At most 1000 bytes may be written to a file, too few for a label. All five rows must
        // fail by their lines, and the listing at the end shows that no partly written file stays.
        QTest::newRow("files over the size limit")
            << QStringList{"--fsize=1000"} << false << "2" << 1 << false;
    }
    void batchEndsUnderProcessLimits() {
        QFETCH(QStringList, limit);
        QFETCH(bool, asUser);
        QFETCH(QString, jobs);
        QFETCH(int, exitCode);
        QFETCH(bool, written);
        // The words build up a command line read from left to right: env sets the option, prlimit
        // sets the limit, and the program's path follows the two dashes. When running as root,
        // runuser is put in front, so the limit is set as the other user.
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
        // The copied program lies in the folder that is listed below, so it has to be among the
        // expected names.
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
        // The batch is killed after about twenty labels, so there have to be far more rows than
        // that for the signal to meet it at work.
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
        // Counts labels finished so far and stops at twenty, to keep repeated polling cheap. When
        // files are being replaced the names exist from the start, so a label counts only once its
        // content is no longer the old text.
        const auto labelsMade = [&] {
            int made = 0;
            for (int i = 0; i < rows && made < 20; ++i) {
                const QString name = QStringLiteral("k%1.bmp").arg(i);
                made += dir_.exists(name) && contents(dir_.filePath(name)) != old ? 1 : 0;
            }
            return made;
        };
        // Twenty finished labels show that the batch is under way. SIGKILL cannot be caught, so
        // the program gets no chance to tidy up and the folder shows just what it had on disk at
        // that moment.
        QTRY_VERIFY_WITH_TIMEOUT(labelsMade() >= 20, 60'000);
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        QVERIFY(process.waitForFinished(60'000)); // on a fast machine it may have ended first
        const QStringList present =
            dir_.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : present) {
            if (name == "labels.csv") {
                continue;
            }
            // For new files all names must begin with k. When replacing, another name is let
            // through, since a new file has to have a name before it can be moved over an old one.
            QVERIFY2(name.startsWith(u'k') || replace, qPrintable(name)); // no scratch file
            if (name.startsWith(u'k')) {
                // A file that began in the old state may keep it, and any other content must pass
                // as a whole label; a file cut off in the middle is neither.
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
        // Linux gives here the last process number handed out, and the next process normally gets
        // the one after it. Covering 400 numbers leaves room for other processes that start before
        // the program does.
        QFile lastPid("/proc/sys/kernel/ns_last_pid");
        QVERIFY(lastPid.open(QIODevice::ReadOnly));
        const int last = lastPid.readAll().trimmed().toInt();
        for (int pid = last + 1; pid <= last + 400; ++pid) {
            // With a last number of 5000 this plants .k.bmp.5001.part to .k.bmp.5400.part, beside
            // the label that is to be replaced.
            const QByteArray planted =
                QFile::encodeName(dir_.filePath(QStringLiteral("out/.k.bmp.%1.part").arg(pid)));
            // These are hard links, so each planted name is the outside file itself. Opening one
            // for writing would change outside.txt, and no check for symbolic links would notice
            // it.
            QVERIFY(::link(QFile::encodeName(outside).constData(), planted.constData()) == 0);
        }
        const Run run = runProgram({"--batch", "labels.csv", "--force"}, dir_.path());
        // Leaving the outside file alone is not enough: the run must also succeed and put a whole
        // label in place, so a taken scratch name may not count as a failure either.
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(contents(outside), kept);
        QVERIFY(whole(dir_.filePath("out/k.bmp")));
    }

    // Memory that runs out ends the batch with a message, not an abort.
    void batchStopsWhenMemoryRunsOut() {
        bool first = true;
        // The first read hands over a header and one row, and the next one throws as a failed
        // allocation would. The exception therefore starts inside the reading, with a label
        // already asked for.
        const auto source = [&first](char* buffer, qint64 size, QString&) -> qint64 {
            if (!first) {
                throw std::bad_alloc();
            }
            first = false;
            const QByteArray rows = "output\nkept.bmp\n";
            std::copy_n(rows.constData(), std::min<qint64>(size, rows.size()), buffer);
            return rows.size();
        };
        label::batch::OutputRules rules;
        rules.base = dir_;
        int told = 0;
        const auto outcome = label::batch::runBatch(source, -1, {}, rules, 2,
                                                    {[](const label::batch::RowError&) {},
                                                     [](const label::batch::BatchProgress&) {},
                                                     [&told] { ++told; }});
        // The last of the three callbacks must run exactly once even though the batch breaks off.
        // The outcome must still be a BatchResult, with the reason for the stop in it, and not the
        // variant's other kind of value.
        QCOMPARE(told, 1);
        QVERIFY(std::holds_alternative<label::batch::BatchResult>(outcome));
        QVERIFY(std::get<label::batch::BatchResult>(outcome).stopped.contains("memory"));
    }

    // A pipe gives what it has: the records must not depend on where the reads end, inside a
    // byte-order mark, a CR LF, a doubled quote or a UTF-8 character.
    void csvReaderGivesTheSameRecordsWhateverTheReads() {
        // The samples hold a mark before doubled quotes and a quoted CR LF, two bytes of a mark
        // that is never completed, three-byte characters before a lone CR with stray text after a
        // closing quote, and a quote that is never closed.
        const QList<QByteArray> texts{
            "\xEF\xBB\xBFoutput,line1\r\na.bmp,\"x\"\"y\"\r\n\r\nb.bmp,\"two\r\nlines\"\n",
            "\xEF\xBB", "a,\xE6\x97\xA5\xE6\x9C\xAC\rb,\"c\"d\ne\n", "\"open,\nstill\r\nopen"};
        const auto readAll = [](const QByteArray& text, qint64 largestRead) {
            qsizetype offered = 0;
            // Gives at most largestRead bytes at a time and returns 0 once the text is used up,
            // which the reader takes as the end. It captures offered and text by reference, so
            // both have to outlive the reader.
            label::batch::CsvReader reader([&](char* buffer, qint64 size, QString&) -> qint64 {
                const qint64 n = std::min({size, largestRead, text.size() - offered});
                std::copy_n(text.constData() + offered, n, buffer);
                offered += n;
                return n;
            });
            std::vector<label::batch::CsvRecord> records;
            while (std::optional<label::batch::CsvRecord> record = reader.next()) {
                records.push_back(std::move(*record));
            }
            return records;
        };
        for (const QByteArray& text : texts) {
            // A limit above the text's length never cuts a read short by itself, while a limit of
            // 1 puts a break between all neighbouring bytes. Whatever the reader must carry from
            // one read to the next is thus tried at each possible place.
            const std::vector<label::batch::CsvRecord> whole = readAll(text, text.size() + 1);
            const std::vector<label::batch::CsvRecord> byteByByte = readAll(text, 1);
            // The counts are compared first, since the loop uses one index for both lists.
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
        // The text gives four records: the header and the rows 47, 48 and 49. In CP932 the
        // character ソ is 0x83 0x5C, whose second byte is the code of a backslash, so a reader that
        // took single bytes for characters would go wrong next to the doubled quotes.
        const QString text = QStringLiteral("number,line1,line2\n47,ENGINE,\"x, y\"\n"
                                            "48,機関室,\"第 12 デッキ\r\n左舷\"\n"
                                            "49,ＳＩＣＫ　ＢＡＹ～①,\"\"\"ソ\"\"\"\n");
        QStringEncoder toCp932("cp932");
        const QByteArray cp932 = toCp932.encode(text);
        QVERIFY(!toCp932.hasError());
        const QByteArray utf8 = text.toUtf8();
        QVERIFY(cp932 != utf8);
        // Returns the fields and the errors of all records as a pair, so a whole reading can be
        // compared at once. value() throws when the encoding's name is not known, which ends the
        // test instead of reading with another one.
        const auto readAll = [](const QByteArray& bytes, const QString& encoding, qint64 largest) {
            qsizetype offered = 0;
            label::batch::CsvReader reader(
                [&](char* buffer, qint64 size, QString&) -> qint64 {
                    const qint64 n = std::min({size, largest, bytes.size() - offered});
                    std::copy_n(bytes.constData() + offered, n, buffer);
                    offered += n;
                    return n;
                },
                {}, label::batch::knownEncoding(encoding).value());
            QList<QStringList> fields;
            QStringList errors;
            while (std::optional<label::batch::CsvRecord> record = reader.next()) {
                fields << record->fields;
                errors << record->error;
            }
            return std::pair{fields, errors};
        };
        const auto twin = readAll(utf8, "utf-8", utf8.size());
        // These two checks tie the reference to known content; without them the comparisons below
        // would also hold if all readings came out empty.
        QCOMPARE(twin.first.size(), 4);
        QCOMPARE(twin.first[2][1], QStringLiteral("機関室"));
        // Three names of one encoding must give the same records, and each is tried in large reads
        // and byte by byte, where every two-byte character is split between reads.
        for (const char* name : {"cp932", "Shift_JIS", "windows-31j"}) {
            QCOMPARE(readAll(cp932, name, cp932.size()), twin);
            QCOMPARE(readAll(cp932, name, 1), twin);
        }
        // Reads of two bytes split the three-byte mark, so the reader has to hold back its first
        // bytes before it can drop the named CP932 in favour of UTF-8.
        QCOMPARE(readAll("\xEF\xBB\xBF" + utf8, "cp932", 2), twin);

        // Records 0 and 1 are ASCII and read the same as before. Records 2 and 3 hold Japanese, so
        // each must come back with no fields at all, instead of damaged ones, and with the advice
        // in its error.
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

        QVERIFY(!label::batch::knownEncoding("no-such-encoding"));
        QVERIFY(!label::batch::knownEncoding(""));
        // An empty byte array is what knownEncoding() answers for UTF-8. It differs from the empty
        // optional of an unknown name, so callers must test whether there is a value and not
        // whether it is empty.
        QCOMPARE(label::batch::knownEncoding("UTF8"), QByteArray());
    }

    void csvReaderFollowsTheUsualRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QList<bool>>("broken");
        const QString bom(QChar(0xFEFF));
        // The comma before the line end opens one more field, so the record has four: a, then b"c
        // from the doubled quote, then the empty quoted field and the empty trailing one.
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
        // The mark is dropped from the front of the text, while the same character after the comma
        // is ordinary content and stays as the second field.
        QTest::newRow("BOM only at the start is dropped")
            << bom + "a," + bom << QList<QStringList>{{"a", bom}} << QList<int>{1}
            << QList<bool>{false};
    }
    void csvReaderFollowsTheUsualRules() {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, records);
        QFETCH(QList<int>, lines);
        QFETCH(QList<bool>, broken);
        const std::vector<label::batch::CsvRecord> read = label::batch::parseCsv(text);
        QCOMPARE(read.size(), static_cast<std::size_t>(records.size()));
        for (qsizetype i = 0; i < records.size(); ++i) {
            const auto& record = read[static_cast<std::size_t>(i)];
            QCOMPARE(record.line, lines[i]);
            QCOMPARE(!record.error.isEmpty(), broken[i]);
            // A broken record is held to its line and to having an error. What fields it keeps is
            // not compared, so the fields listed for such a case have no effect.
            if (!broken[i]) {
                QCOMPARE(record.fields, records[i]);
            }
        }
    }
};

// The test class is defined in this source file, so moc's output for it has to be included at the
// end, after the class is complete.
VELMORA_TEST_MAIN(BatchTest)

#include "tst_batch.moc"
