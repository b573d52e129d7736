// Which field of a CSV file is which column of the label: columns no label takes are left out
// with one warning (refused with --strict), --column reads a spreadsheet's own headers and
// --columns a file without one. Every run is checked against the labels of the same rows under
// the program's own header, as bitmaps and as a sheet.
#include "tests/support/program_run.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

using velmora_test::contents;
using velmora_test::writeFile;

using velmora_test::Run;

// In English, whatever the machine's language, since the messages are read.
Run runTool(const QString& program, const QStringList& arguments, const QString& folder) {
    return velmora_test::runProgram(program, arguments, folder,
                                    {QStringLiteral("C.UTF-8"), 120'000});
}

// Keeps the lines that hold ": warning: ", so a refusal or any other message on standard error is
// not counted. A run without warnings gives an empty list.
QStringList warningsIn(const QString& err) {
    return err.split(u'\n').filter(QStringLiteral(": warning: "));
}

// The test tables carry this as an int column and the tests cast it back, so each case runs once
// for either value.
enum class Shape { Bitmaps, Sheet };

// The batch of `csv` written to `out`: bitmaps in that folder, or a sheet named after it.
Run writeBatch(const QString& folder, const QString& csv, const QStringList& arguments, Shape shape,
               const QString& out) {
    // `out` is a bare name, resolved in the folder the program runs in. The ".pdf" added here has
    // to match the one written() adds, or written() finds no sheet and reports nothing.
    const QStringList destination = shape == Shape::Sheet
                                        ? QStringList{"--sheet", "A4", "-o", out + ".pdf"}
                                        : QStringList{"--out-dir", out};
    return runTool(QStringLiteral(VELMORA_LABEL_PROGRAM),
                   QStringList{"--batch", csv} + arguments + destination, folder);
}

// What a batch wrote, as a user would compare it: each bitmap's name and bytes, or the sheet's
// texts in order and its pixels.
QByteArray written(const QString& folder, Shape shape, const QString& out) {
    // Stays empty when the batch wrote nothing, whether the folder is missing or bare or the PDF
    // does not exist. sameAsReference() takes that as a failure, while the --strict check expects
    // it.
    QByteArray seen;
    if (shape == Shape::Sheet) {
        const QString pdf = QDir(folder).filePath(out + ".pdf");
        if (!QFile::exists(pdf)) {
            return {};
        }
        // Both tools write to standard output: pdftotext because of the "-", pdftoppm because it
        // is given no output name. The text shows a wrong character that pages drawn at 20 dpi
        // could blur away.
        seen += runTool(QStringLiteral("pdftotext"), {"-raw", pdf, "-"}, folder).out;
        seen += runTool(QStringLiteral("pdftoppm"), {"-r", "20", pdf}, folder).out;
        return seen;
    }
    const QDir dir(QDir(folder).filePath(out));
    // Sorting by name gives two folders with the same files the same order, so the joined bytes
    // can be compared directly.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        seen += name.toUtf8() + '\n' + contents(dir.filePath(name));
    }
    return seen;
}

void forEachShape(const std::function<void(const char* name, Shape shape)>& add) {
    add("bitmaps", Shape::Bitmaps);
    add("sheet", Shape::Sheet);
}

} // namespace

// Qt Test runs each `_data` slot once to build a table, then the slot of the same name once per
// row, with init() and cleanup() around every row.
class CsvColumnsTest : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> folder_;
    // Valid only between init() and cleanup(), since folder_ is empty otherwise. The `_data` slots
    // run before init() and so must not call it.
    QString dir() const { return folder_->path(); }

    // The batch of `csv` under `arguments`, and the same rows under the program's own header:
    // both must give the same labels. Returns the run for its messages.
    Run sameAsReference(const QByteArray& csv, const QStringList& arguments,
                        const QByteArray& reference, Shape shape) {
        // Both files go into the folder the program runs in and are passed by bare name, which is
        // why the expected messages can begin with "labels.csv" and no path.
        writeFile(QDir(dir()).filePath("labels.csv"), csv);
        writeFile(QDir(dir()).filePath("reference.csv"), reference);
        const Run expected = writeBatch(dir(), "reference.csv", {}, shape, "reference");
        // A reference that fails says nothing about the columns under test, so the whole program
        // stops here instead of reporting a failed comparison.
        if (expected.exitCode != 0) {
            qFatal("the reference batch failed: %s", qPrintable(expected.err));
        }
        Run run = writeBatch(dir(), "labels.csv", arguments, shape, "labels");
        const QByteArray got = written(dir(), shape, "labels");
        // Without the test for empty, two runs that both left nothing behind would count as equal.
        // The exit code of -1 makes the caller's check for 0 fail and print the run's messages,
        // even if the program itself reported success.
        if (got.isEmpty() || got != written(dir(), shape, "reference")) {
            qWarning("the labels differ from the reference's: %s", qPrintable(run.err));
            return {-1, {}, run.err};
        }
        return run;
    }

private slots:
    // A fresh folder for each row, so no output of an earlier row can be mistaken for this one's.
    // Resetting it in cleanup() deletes the folder with its files.
    void init() { folder_.emplace(); }
    void cleanup() { folder_.reset(); }

    void columnsAreTakenByNameOrMapped_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("reference"); // the same rows under the program's header
        QTest::addColumn<QString>("ignored");      // the warning's list; empty for none
        const QByteArray twoRooms = "number,line1,line2,output\n"
                                    "12,機関室,DECK 4,a.bmp\n13,医務室,,b.bmp\n";
        QStringEncoder toCp932("cp932");
        const QByteArray cp932 = toCp932.encode(QStringLiteral("番号,部屋名,備考,output\n"
                                                               "12,機関室,左舷,a.bmp\n"));
        // The encoder converts only when its result is turned into the QByteArray above, so the
        // error state means something only after that line.
        if (toCp932.hasError()) {
            qFatal("cannot write the CP932 fixture");
        }
        forEachShape([&](const char* name, Shape shape) {
            // Starts a row named after its shape, such as "sheet: Japanese headers mapped", and
            // fills in the shape column. The caller streams the remaining values in the order the
            // columns were added.
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(name, what)))
                       << int(shape);
            };
            // Of eight fields, four match no column. The warning lists them in file order, and the
            // header with no text shows as ''.
            row("a spreadsheet's own columns are left out")
                << QByteArray("seq,number,note,line1,,line2,output,date\n"
                              "1,12,x,機関室,,DECK 4,a.bmp,2027-01-03\n"
                              "2,13,y,医務室,,,b.bmp,\n")
                << QStringList{} << twoRooms << "'seq', 'note', '', 'date'";
            // Fields 1 and 3 are both called note. Neither is read, so the repeated name is no
            // error and is listed once.
            row("a column named twice among the ignored is named once")
                << QByteArray("note,number,note,output\nx,12,y,a.bmp\n") << QStringList{}
                << QByteArray("number,output\n12,a.bmp\n") << "'note'";
            row("Japanese headers mapped")
                << QByteArray("番号,部屋名,甲板,output\n12,機関室,DECK 4,a.bmp\n"
                              "13,医務室,,b.bmp\n")
                << QStringList{"--column",     "number=番号", "--column",
                               "line1=部屋名", "--column",    "line2=甲板"}
                << twoRooms << "";
            // The mark and the space before 部屋名, the space inside the quotes and those around both
            // halves of the option must all be dropped for the names to match. The fields also
            // stand in another order than in the reference.
            row("a byte-order mark and spaces around the headers")
                << QByteArray("\xEF\xBB\xBF 部屋名 ,\" 番号\",line2,output\n"
                              "機関室,12,DECK 4,a.bmp\n医務室,13,,b.bmp\n")
                << QStringList{"--column", "line1=部屋名", "--column", " number = 番号 "}
                << twoRooms << "";
            // Here the mark sits in the second field, not at the start of the file, and in the
            // option's value too. LINE1 shows that the key's case does not matter.
            row("a byte-order mark inside the quotes, and in the option")
                << QByteArray("number,\"\xEF\xBB\xBF部屋名\",line2,output\n"
                              "12,機関室,DECK 4,a.bmp\n13,医務室,,b.bmp\n")
                << QStringList{"--column", "LINE1=\xEF\xBB\xBF部屋名"} << twoRooms << "";
            // The options and the reference are UTF-8 while the file is not, so a comparison of
            // raw bytes would find no match. The warning must show the decoded name as well.
            row("a CP932 file's headers compared decoded")
                << cp932 << QStringList{"--encoding",  "cp932",    "--column",
                                        "number=番号", "--column", "line1=部屋名"}
                << QByteArray("number,line1,output\n12,機関室,a.bmp\n") << "'備考'";
            // The label must read 機関室 and not OLD: once line1 is mapped, the file's own line1
            // column is left over and is named in the warning.
            row("a mapping wins over the column of its key's name")
                << QByteArray("line1,部屋名,output\nOLD,機関室,a.bmp\n")
                << QStringList{"--column", "line1=部屋名"}
                << QByteArray("line1,output\n機関室,a.bmp\n") << "'line1'";
            // The file's line1 text must end up in line2. The mapping has used that column, so
            // nothing is left to warn about.
            row("a mapping may read another column's name")
                << QByteArray("number,line1,output\n12,機関室,a.bmp\n")
                << QStringList{"--column", "line2=line1"}
                << QByteArray("number,line2,output\n12,機関室,a.bmp\n") << "";
        });
    }
    void columnsAreTakenByNameOrMapped() {
        QFETCH(int, shape);
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, reference);
        QFETCH(QString, ignored);
        const auto asShape = static_cast<Shape>(shape);

        // Must come first, because it writes the labels.csv that the quiet and strict runs below
        // read again.
        const Run run = sameAsReference(csv, arguments, reference, asShape);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList warned = warningsIn(run.err);
        if (ignored.isEmpty()) {
            QVERIFY2(warned.isEmpty(), qPrintable(run.err));
        } else {
            QCOMPARE(warned.size(), 1);
            QVERIFY2(warned.front().startsWith("velmora-label: labels.csv:1: warning: ignoring " +
                                               ignored + " in the header"),
                     qPrintable(run.err));
        }

        // -q must silence the warning without changing the result, so standard error has to be
        // completely empty.
        const Run quiet =
            writeBatch(dir(), "labels.csv", arguments + QStringList{"-q", "-f"}, asShape, "quiet");
        QCOMPARE(quiet.exitCode, 0);
        QCOMPARE(quiet.err, QString());

        const Run strict =
            writeBatch(dir(), "labels.csv", arguments + QStringList{"--strict"}, asShape, "strict");
        if (ignored.isEmpty()) {
            QVERIFY2(strict.exitCode == 0, qPrintable(strict.err));
            return;
        }
        QCOMPARE(strict.exitCode, 2);
        QVERIFY2(strict.err.startsWith("velmora-label: labels.csv: " + ignored +
                                       " in the header would be ignored, which --strict refuses"),
                 qPrintable(strict.err));
        // The refusal has to come before any output: no bitmap and no PDF may be left behind.
        QCOMPARE(written(dir(), asShape, "strict"), QByteArray());
    }

    // With --columns the file has no header: its first line is a row like any other.
    void columnsOfAFileWithoutAHeader_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QByteArray>("reference");
        forEachShape([&](const char* name, Shape shape) {
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(name, what)))
                       << int(shape);
            };
            // Six names stand for six fields. The empty third and sixth names drop "unused" and
            // the last field, including the x in the second row, and no warning is expected for
            // them.
            row("empty names skip fields")
                << QByteArray("7,A,unused,B,a.bmp,\n8,C,,D,b.bmp,x\n")
                << "number,line1,,line2,output,"
                << QByteArray("number,line1,line2,output\n7,A,B,a.bmp\n8,C,D,b.bmp\n");
            // The reference holds the line twice, once as its header and once as data, so the
            // first label's text is "line1" and "line2". The names given to --columns are trimmed
            // and matched in any case.
            row("a first line that reads as a header is a row")
                << QByteArray("line1,line2,output\nA,B,a.bmp\n") << " Line1 , LINE2 ,output"
                << QByteArray("line1,line2,output\nline1,line2,output\nA,B,a.bmp\n");
            // Here the first field is label text, so a mark that was kept would become part of the
            // first label.
            row("a byte-order mark is no field's")
                << QByteArray("\xEF\xBB\xBF"
                              "機関室,a.bmp\n")
                << "line1,output" << QByteArray("line1,output\n機関室,a.bmp\n");
        });
    }
    void columnsOfAFileWithoutAHeader() {
        QFETCH(int, shape);
        QFETCH(QByteArray, csv);
        QFETCH(QString, columns);
        QFETCH(QByteArray, reference);
        const Run run =
            sameAsReference(csv, {"--columns", columns}, reference, static_cast<Shape>(shape));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(warningsIn(run.err).isEmpty(), qPrintable(run.err));
    }

    void columnMistakesAreNamed_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("arguments"); // after --batch labels.csv, if a batch
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // the first line on standard error
        const QByteArray rooms = "部屋名,number,output\n機関室,12,a.bmp\n";
        QTest::newRow("--column without =")
            << rooms << QStringList{"--column", "line1"} << 2
            << "--column takes KEY=HEADER, such as line1=Room, not 'line1'";
        QTest::newRow("--column with an unknown key")
            << rooms << QStringList{"--column", "lin1=部屋名"} << 2
            << "--column lin1=部屋名: 'lin1' is not a column name; the names are "
               "background,number,line1,line2,line3,output";
        QTest::newRow("--column with no header")
            << rooms << QStringList{"--column", "line1= "} << 2
            << "--column line1= : give the header after the =, as the CSV file writes it";
        // Line1 and line1 are the same key, and the message gives it in lower case.
        QTest::newRow("--column with a key twice")
            << rooms << QStringList{"--column", "line1=部屋名", "--column", "Line1=number"} << 2
            << "--column line1 is given twice; map each column once";
        QTest::newRow("--column with one header for two keys")
            << rooms << QStringList{"--column", "line1=部屋名", "--column", "line2=部屋名"} << 2
            << "--column line1 and line2 both read '部屋名'; give each its own header";
        QTest::newRow("--column naming a header the file lacks")
            << rooms << QStringList{"--column", "line2=甲板"} << 2
            << "labels.csv: --column line2=甲板: the header has no column '甲板'; its names are "
               "'部屋名', 'number', 'output'";
        // A repeated header is an error only when it is read. The note column of the earlier test
        // also appears twice but is just ignored.
        QTest::newRow("--column naming a header the file has twice")
            << QByteArray("部屋名,部屋名,output\nA,B,a.bmp\n")
            << QStringList{"--column", "line1=部屋名"} << 2
            << "labels.csv: '部屋名' appears twice in the header; name each column once";
        QTest::newRow("--column without --batch")
            << rooms << QStringList{"--column", "line1=部屋名", "-o", "x.bmp", "--number", "1"} << 2
            << "--column goes with --batch";
        QTest::newRow("--columns with --column")
            << rooms << QStringList{"--columns", "line1,number,output", "--column", "line2=x"} << 2
            << "--columns is for a CSV without a header and does not go with --column";
        QTest::newRow("--columns with an unknown name")
            << rooms << QStringList{"--columns", "line1,nummer,output"} << 2
            << "--columns: 'nummer' is not a column name; the names are "
               "background,number,line1,line2,line3,output, and an empty one skips a field";
        // The empty name between the two is a skipped field and does not count as a repeat.
        QTest::newRow("--columns with a name twice")
            << rooms << QStringList{"--columns", "line1,,LINE1"} << 2
            << "--columns names line1 twice; name each column once";
        QTest::newRow("--columns with no name")
            << rooms << QStringList{"--columns", ",,"} << 2 << "--columns names no column";
        QTest::newRow("--columns without output for bitmaps")
            << rooms << QStringList{"--columns", "line1,number,"} << 2
            << "labels.csv: --columns names no output column";
        QTest::newRow("a row with fewer fields than --columns")
            << QByteArray("A,a.bmp\nB\n") << QStringList{"--columns", "line1,output"} << 1
            << "labels.csv:2: the row has 1 fields; give it 2, as many as --columns names";
    }
    void columnMistakesAreNamed() {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        writeFile(QDir(dir()).filePath("labels.csv"), csv);
        // Without --batch the rest of the command line is one label's.
        const QStringList batch =
            arguments.contains("--number") ? QStringList{} : QStringList{"--batch", "labels.csv"};
        const Run run = runTool(QStringLiteral(VELMORA_LABEL_PROGRAM), batch + arguments, dir());
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.startsWith("velmora-label: " + said), qPrintable(run.err));
        // Exit code 2 means refused before any output, so the folder must still hold only the
        // input. The case that exits with 1 has a good row before the bad one, and what it leaves
        // is not checked.
        if (exitCode == 2) {
            QCOMPARE(QDir(dir()).entryList(QDir::Files), QStringList{"labels.csv"});
        }
    }
};

// No GUI application is created, so the tests need no display; the labels are drawn by the program
// they start.
QTEST_GUILESS_MAIN(CsvColumnsTest)
#include "tst_csv_columns.moc"
