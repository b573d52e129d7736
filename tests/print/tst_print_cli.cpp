// velmora-label --print against a real CUPS server that with_private_cups.sh runs for this test
// alone: what the server receives and records is read back from its queue, its job attributes
// and the files its backend writes.

#include "tests/print/printed_pdf.h"
#include "tests/print/private_cups.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <csignal>

namespace {

using private_cups::admin;
using private_cups::environment;
using private_cups::jobFiles;
using private_cups::Queue;

// Upper bound for waits on the server, not a fixed delay: the QTRY macros and qWaitFor poll and go
// on as soon as their condition holds, so a generous limit costs time only when a test is about to
// fail.
constexpr int jobArrivalLimitMs = 30000;
// The label's 284 x 58 pixels at 96 dpi turned into points of 1/72 inch: 284 * 72 / 96 = 213 and
// 58 * 72 / 96 = 43.5. These must change together with the pixel size the tests expect.
constexpr double labelWidthPoints = 213;
constexpr double labelHeightPoints = 43.5;
// A queue without a PPD gets A4 with Qt's 10 pt printable margins, as the editor prints.
constexpr double marginPoints = 10;
// One dot at 600 dpi, 72 / 600 = 0.12 pt. It is the slack allowed on a label's position, since a
// margin may be rounded to a whole device pixel.
constexpr double devicePixelPoints = 72.0 / 600;

// Name of the queue that most tests print to, read from the environment at each call. initTestCase
// stops the run when it is empty, so the tests can build messages and lpadmin commands from it
// without checking.
QString queue() {
    return environment("VELMORA_CUPS_QUEUE");
}

// Outcome of one finished run: the exit code and what the program wrote to standard error, where
// its messages, warnings and job number are looked for. The -1 is no exit code the tests expect,
// so an unfilled value cannot pass as success.
struct Ran {
    int status = -1;
    QString errors;
};

// Runs the program to its end and returns its exit code and messages. The call blocks, so a test
// that must act while the program runs has to drive a QProcess itself, as
// interruptionCancelsTheJob does. The default environment is taken anew at each call.
Ran velmora(const QStringList& arguments,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(VELMORA_LABEL_PROGRAM, arguments);
    // waitForFinished also returns false when the program could not be started. Such a run, a
    // crash or a hang of two minutes ends the whole test program through qFatal, so a returned
    // status is a real exit code and tests need not check for these cases.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        qFatal("velmora-label %s did not finish", qPrintable(arguments.join(' ')));
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

QString output(const QString& program, const QStringList& arguments) {
    return QString::fromUtf8(printed_pdf::run(program, arguments));
}

// Jobs the server still has to print: pending, held or printing.
QString unfinishedJobs() {
    // lpstat -o without a queue name lists the jobs of all queues. Trimming makes an idle server
    // give an empty string, which the tests compare with QString().
    return output("lpstat", {"-o"}).trimmed();
}

// The attributes the server keeps for a job, as "name (type) = value" lines.
QString jobAttributes(int job) {
    // CUPS_SERVER holds a socket path, which has to sit in the host part of the URI, so its
    // slashes are encoded too: /run/cups.sock becomes %2Frun%2Fcups.sock.
    const QString socket =
        QString::fromUtf8(QUrl::toPercentEncoding(environment("CUPS_SERVER"), QByteArray(), "/"));
    // Both values must go into one arg() call, which replaces the markers in a single pass. With
    // chained calls the %2 of an encoded slash (%2F) in the socket would be taken for the second
    // marker and overwritten with the job number.
    return output("ipptool", {"-tv", QString("ipp://%1/jobs/%2").arg(socket, QString::number(job)),
                              "get-job-attributes.test"});
}

// Picks one value out of the ipptool listing: from a line "media (keyword) = A4" the name "media"
// gives "A4". A missing attribute gives an empty string, so comparing with a non-empty expectation
// also proves that it is present. The name goes into the pattern unescaped and must hold no
// regular expression characters other than literal ones such as the hyphen.
QString attribute(const QString& attributes, const QString& name) {
    return QRegularExpression(QString(R"(^\s*%1 \([^)]*\) = (.*)$)").arg(name),
                              QRegularExpression::MultilineOption)
        .match(attributes)
        .captured(1)
        .trimmed();
}

// Takes the number from the program's own "as job N" message. Without that message the capture is
// empty and toInt gives 0, so check the exit status before relying on the attributes of the job.
int jobNumber(const QString& errors) {
    return QRegularExpression(R"(as job (\d+))").match(errors).captured(1).toInt();
}

// Reads the count from pdfinfo's "Pages:" line, so "Pages:          3" gives 3. Without such a
// line the result is 0, which none of the expected page counts is.
int pages(const QString& pdf) {
    return QRegularExpression(R"(^Pages:\s+(\d+))", QRegularExpression::MultilineOption)
        .match(output("pdfinfo", {pdf}))
        .captured(1)
        .toInt();
}

// Returns the text before the unit, so "Page size:      612 x 792 pts (letter)" gives "612 x 792".
// It stays text because some tests compare two files' sizes exactly and others split it at " x ".
QString pageSize(const QString& pdf) {
    return QRegularExpression(R"(^Page size:\s+(.*) pts)", QRegularExpression::MultilineOption)
        .match(output("pdfinfo", {pdf}))
        .captured(1);
}

// The embedded fonts' names and kinds, without the subset tag.
QStringList fonts(const QString& pdf) {
    // The first two lines of pdffonts are the column titles and a rule of dashes; mid(2) leaves
    // one line for each font.
    QStringList lines = output("pdffonts", {pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
    for (QString& line : lines) {
        // The last two columns are the object number and generation, which depend on how a file
        // was put together. They are cut off so that two PDFs with the same fonts compare equal.
        line.replace(QRegularExpression("\\s+\\d+\\s+\\d+\\s*$"), QString()); // object numbers
    }
    return lines;
}

// Writes the rows as UTF-8 and returns the full path. The file is closed, and so flushed, when the
// function returns, before the program opens it. The folder is deleted with its QTemporaryDir,
// which must therefore outlive the run that reads the file.
QString writeCsv(const QTemporaryDir& dir, const QString& name, const QString& rows) {
    QString path = dir.filePath(name);
    QFile file(path);
    // QVERIFY returns without a value and so cannot be used in a function that returns one; qFatal
    // ends the test program instead.
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write(rows.toUtf8());
    return path;
}

// The label at natural size, 284 x 58 pixels at 96 dpi, on paper.
constexpr double labelWidthMm = 284 * 25.4 / 96;
// 58 * 25.4 / 96 is 15.35 mm, and the width above is 75.14 mm, the two figures the warning about
// too small a paper quotes.
constexpr double labelHeightMm = 58 * 25.4 / 96;
// Slack for sizes and positions measured from the printed marks. On the label's width of 75.14 mm
// it is about 0.4 %, so even a slight scaling of the page by a filter goes beyond it.
constexpr double inkToleranceMm = 0.3;

// A user's saved options (lpoptions) in a home folder of their own.
QProcessEnvironment withLpoptions(const QTemporaryDir& home, const QString& lpoptions) {
    // A copy of the test's own environment in which only HOME changes, so the CUPS_SERVER setting
    // stays and the run still reaches the private server. An empty lpoptions string still gives a
    // fresh home with an empty file, which keeps the real user's saved options out of the test.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QDir(home.path()).mkpath(".cups");
    QFile file(home.filePath(".cups/lpoptions"));
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(file.fileName()));
    }
    file.write(lpoptions.toUtf8());
    env.insert("HOME", home.path());
    return env;
}

// The mode's arguments with its CSV file's name made a path in the folder.
QStringList inFolder(const QTemporaryDir& dir, QStringList arguments) {
    // Only the word after --batch is changed, "three.csv" becoming a path in the folder; arguments
    // without --batch come back as they were. A file name must follow --batch, and the file itself
    // has to be written by the caller.
    const qsizetype batch = arguments.indexOf("--batch");
    if (batch >= 0) {
        arguments[batch + 1] = dir.filePath(arguments[batch + 1]);
    }
    return arguments;
}

// Header and three labels with texts that tell them apart; GAMMA stands in the last row, so
// finding it shows that the batch was printed to its end. labelsAreOnePageEachOfTheirExactPixels
// splits these rows at the commas and takes the cells in this column order, so no cell may hold a
// comma or quotes.
const QString threeRows = "background,number,line1,line2\n"
                          "0,1,ALPHA,white on the bar\n"
                          "2,22,BETA,second\n"
                          "4,333,GAMMA,third\n";

} // namespace

// Qt Test runs these slots in the order they are declared, with init and cleanup around each data
// row. All rows share one server and its queues, so a test that changes a queue has to restore it
// before its first check that can fail: a failed check returns from the test at once.
class PrintCliTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A failure in initTestCase keeps the other tests from running, so nothing is sent to a
        // server when the script has not set up the private one.
        QVERIFY2(!queue().isEmpty(), "run this test under tests/print/with_private_cups.sh");
        // Looking the tools up first turns a missing one into a message that names the packages,
        // instead of an obscure failure in the middle of a test.
        for (const char* tool : {"pdfinfo", "pdfimages", "pdftotext", "pdffonts", "ipptool",
                                 "lpstat", "lpadmin", "cupsreject", "cupsdisable"}) {
            QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                     qPrintable(QString("%1 is missing; install the Debian packages: apt-get "
                                        "install cups cups-client cups-ipp-utils poppler-utils")
                                    .arg(tool)));
        }
    }

    // Starting each row without job files lets the tests count them: a size of 1 means the job of
    // this row.
    void init() { private_cups::removeJobFiles(); }

    // Each row must end with nothing left to print, or a late job could write its file into the
    // next row's count. The check does not wait, which is why tests that look only at attributes
    // still wait for the job's file as their last step.
    void cleanup() { QCOMPARE(unfinishedJobs(), QString()); }

    // The job's document is the PDF -o would have written, and it asks for its sheet's paper
    // unscaled.
    void sheetJobIsTheSheetPdf_data() {
        // The media column is the name the job must carry for the sheet given. The roll's paper is
        // the label itself: 75.1417 x 15.3458 mm is written 75.15 x 15.35, so neither side falls
        // below the label. The page counts follow from three labels: all on one A4, over two pages
        // of 100 x 60 mm, or one a page on the roll.
        QTest::addColumn<QStringList>("sheet");
        QTest::addColumn<QString>("media");
        QTest::addColumn<int>("pageCount");
        QTest::newRow("A4") << QStringList{"--sheet", "A4"} << "A4" << 1;
        QTest::newRow("a size in millimetres")
            << QStringList{"--sheet", "100x60"} << "Custom.100.00x60.00mm" << 2;
        QTest::newRow("a label roll")
            << QStringList{"--sheet", "label"} << "Custom.75.15x15.35mm" << 3;
    }

    void sheetJobIsTheSheetPdf() {
        QFETCH(const QStringList, sheet);
        QFETCH(const QString, media);
        QFETCH(const int, pageCount);
        const QTemporaryDir dir;
        const QString csv = writeCsv(dir, "three.csv", threeRows);
        const QString file = dir.filePath("sheet.pdf");
        // The same rows and sheet are first written to a file, which serves as the reference for
        // the job's document.
        QCOMPARE(velmora(QStringList{"--batch", csv, "-o", file} + sheet).status, 0);

        const Ran sent = velmora(QStringList{"--batch", csv, "--print"} + sheet);
        QCOMPARE(sent.status, 0);
        // The message puts one page in the singular, so the expected text is built from the page
        // count. The job number after it is left open, as the server assigns it.
        QVERIFY2(
            sent.errors.contains(
                QString("3 labels on %1 sent to %2 as job ")
                    .arg(pageCount == 1 ? "1 page" : QString("%1 pages").arg(pageCount), queue())),
            qPrintable(sent.errors));
        // The program returns once the server has the job; the backend writes its file afterwards,
        // so the file has to be waited for.
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
        const QString job = jobFiles().first();
        QCOMPARE(pages(job), pageCount);
        QCOMPARE(pages(job), pages(file));
        QCOMPARE(pageSize(job), pageSize(file));
        QCOMPARE(output("pdftotext", {job, "-"}), output("pdftotext", {file, "-"}));
        // Two empty texts would also compare equal. Finding the last row's text shows that there
        // was something to compare; the check that the font list is not empty does the same for
        // the fonts.
        QVERIFY(output("pdftotext", {job, "-"}).contains("GAMMA"));
        QCOMPARE(fonts(job), fonts(file));
        QVERIFY(!fonts(job).isEmpty());

        const QString attributes = jobAttributes(jobNumber(sent.errors));
        QCOMPARE(attribute(attributes, "media"), media);
        QCOMPARE(attribute(attributes, "print-scaling"), QString("none"));
        // The batch ran without --title, and the job is named after the CSV file alone, without
        // the temporary folder it lies in.
        QCOMPARE(attribute(attributes, "job-name"), QString("three.csv"));
    }

    // Without a sheet each label is a page of the queue's paper: the label's own pixels at
    // 96 dpi at the printable corner, as the editor prints.
    void labelsAreOnePageEachOfTheirExactPixels() {
        const QTemporaryDir dir;
        const QString csv = writeCsv(dir, "three.csv", threeRows);
        const Ran sent = velmora({"--batch", csv, "--print"});
        QCOMPARE(sent.status, 0);
        QVERIFY2(sent.errors.contains("3 labels on 3 pages sent to " + queue() + " as job "),
                 qPrintable(sent.errors));
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
        const QString job = jobFiles().first();
        QCOMPARE(pages(job), 3);

        const QList<QImage> printed = printed_pdf::images(job);
        QCOMPARE(printed.size(), 3);
        // The header line is dropped, so rows[i] belongs to page i + 1 of the job.
        const QStringList rows = threeRows.split('\n', Qt::SkipEmptyParts).mid(1);
        for (int i = 0; i < 3; ++i) {
            const QStringList cells = rows[i].split(',');
            const QString png = dir.filePath(QString("row%1.png").arg(i));
            // Each row is drawn once more as a single label into a PNG by the same program, so the
            // test compares the printed pixels with the file output and needs no stored pictures.
            QCOMPARE(velmora({"--background", cells[0], "--number", cells[1], "--line1", cells[2],
                              "--line2", cells[3], "-o", png})
                         .status,
                     0);
            // QImage's == is false for images of different formats, whatever their pixels, and in
            // RGB32 the unused alpha byte does not count.
            const QImage expected = QImage(png).convertToFormat(QImage::Format_RGB32);
            // The size is checked first so that a scaled image is reported by its dimensions and
            // not just as a page that differs.
            QCOMPARE(printed[i].size(), QSize(284, 58));
            QVERIFY2(printed[i] == expected, qPrintable(QString("page %1 differs").arg(i + 1)));
        }
        // 841.89 is the height of A4 in points, 297 * 72 / 25.4. It has to match the paper of the
        // queue used here.
        const std::vector<QRectF> placed = printed_pdf::placements(job, 841.89);
        // The size of a std::vector is a std::size_t, and QCOMPARE wants both sides to be of
        // matching types.
        QCOMPARE(placed.size(), std::size_t{3});
        for (const QRectF& at : placed) {
            const QString where = QString("%1 x %2 pt at (%3, %4)")
                                      .arg(at.width())
                                      .arg(at.height())
                                      .arg(at.x())
                                      .arg(at.y());
            // The size must be right to 0.01 pt, while the position below may be off by one device
            // pixel, 0.12 pt: a shift by rounding is accepted, a change of scale is not.
            QVERIFY2(std::abs(at.width() - labelWidthPoints) < 0.01 &&
                         std::abs(at.height() - labelHeightPoints) < 0.01,
                     qPrintable(where));
            QVERIFY2(std::abs(at.x() - marginPoints) <= devicePixelPoints &&
                         std::abs(at.y() - marginPoints) <= devicePixelPoints,
                     qPrintable(where));
        }
    }

    // On a printer whose paper is Letter a page of one label is Letter, asked for by name and
    // unscaled, so that the server's filters leave the label its natural size, at the printable
    // corner of that paper (18 x 36 pt in).
    void labelKeepsItsSizeOnTheQueuesPaper_data() {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<int>("pageCount");
        QTest::newRow("one label") << false << 1;
        QTest::newRow("a batch of labels") << true << 3;
    }

    void labelKeepsItsSizeOnTheQueuesPaper() {
        QFETCH(const bool, batch);
        QFETCH(const int, pageCount);
        const QTemporaryDir dir;
        // The CSV file is written only when the batch branch is taken. A single label needs no
        // file, and its --number 7 is enough to leave marks to measure.
        const QStringList what = batch
                                     ? QStringList{"--batch", writeCsv(dir, "three.csv", threeRows)}
                                     : QStringList{"--number", "7"};
        const Ran sent =
            velmora(what + QStringList{"--print=" + private_cups::queueName(Queue::Letter)});
        QCOMPARE(sent.status, 0);
        // The label fits on Letter, so any warning at all fails the row, not just the one about
        // small paper.
        QVERIFY2(!sent.errors.contains("warning"), qPrintable(sent.errors));
        const QString attributes = jobAttributes(jobNumber(sent.errors));
        QCOMPARE(attribute(attributes, "media"), QString("na_letter_8.5x11in"));
        QCOMPARE(attribute(attributes, "print-scaling"), QString("none"));
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles(Queue::Letter).size(), 1, jobArrivalLimitMs);
        const QString job = jobFiles(Queue::Letter).first();
        QCOMPARE(pages(job), pageCount);
        QVERIFY2(pageSize(job).startsWith("612 x 792"), qPrintable(pageSize(job)));
        // Page size and media name would stay right even if a filter had shrunk the label on its
        // page, so the marks themselves are measured.
        const QRectF ink = printed_pdf::inkMm(job);
        const QString measured = QString("%1 x %2 mm at (%3, %4) mm")
                                     .arg(ink.width())
                                     .arg(ink.height())
                                     .arg(ink.x())
                                     .arg(ink.y());
        // Printed for passing rows too, so a drift within the tolerance can be seen in the log.
        qInfo("printed label: %s", qPrintable(measured));
        QVERIFY2(std::abs(ink.width() - labelWidthMm) <= inkToleranceMm &&
                     std::abs(ink.height() - labelHeightMm) <= inkToleranceMm,
                 qPrintable(measured));
        constexpr double mmPerPoint = 25.4 / 72;
        // The corner in millimetres: 18 pt is 6.35 mm from the left and 36 pt is 12.7 mm from the
        // top, each within 0.3 mm.
        QVERIFY2(std::abs(ink.x() - 18 * mmPerPoint) <= inkToleranceMm &&
                     std::abs(ink.y() - 36 * mmPerPoint) <= inkToleranceMm,
                 qPrintable(measured));
    }

    // A page of one label is the paper the job asks for, else the one the user saved for the
    // queue, else the queue's default,
    // else, for a queue that describes no paper of its own (a raw queue), A4; a paper too small
    // for the label is warned about.
    void labelPageIsTheSavedPaper_data() {
        // The rows cross the queue, the paper asked for and the paper saved. The expected names
        // differ by source: saved or default paper reaches the job under its PWG name, such as
        // na_letter_8.5x11in, while paper asked for keeps the name as typed, such as Letter.
        QTest::addColumn<bool>("letter"); // the Letter queue, else the raw default one
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("lpoptions");
        QTest::addColumn<QString>("media");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("warned");
        const QString letter = private_cups::queueName(Queue::Letter);
        QTest::newRow("nothing saved") << false << QStringList() << QString() << "iso_a4_210x297mm"
                                       << QSizeF(595.276, 841.89) << false;
        QTest::newRow("Letter saved")
            << false << QStringList() << "Dest " + queue() + " media=Letter\n"
            << "na_letter_8.5x11in" << QSizeF(612, 792) << false;
        QTest::newRow("the queue's paper") << true << QStringList() << QString()
                                           << "na_letter_8.5x11in" << QSizeF(612, 792) << false;
        QTest::newRow("A4 saved for a Letter queue")
            << true << QStringList() << "Dest " + letter + " media=A4\n"
            << "iso_a4_210x297mm" << QSizeF(595.276, 841.89) << false;
        // 50 x 10 mm is less than the label's 75.14 x 15.35 mm on both sides. In points it is 50 *
        // 72 / 25.4 = 141.732 by 10 * 72 / 25.4 = 28.3465. The job is still sent; the small paper
        // only adds the warning.
        QTest::newRow("a paper smaller than the label")
            << false << QStringList() << "Dest " + queue() + " media=Custom.50x10mm\n"
            << "custom_50x10mm_50x10mm" << QSizeF(141.732, 28.3465) << true;
        // A paper asked for with --print-option is the page's, its name as given.
        QTest::newRow("Letter asked") << false << QStringList{"--print-option", "media=Letter"}
                                      << QString() << "Letter" << QSizeF(612, 792) << false;
        QTest::newRow("a paper smaller than the label asked")
            << false << QStringList{"--print-option", "media=Custom.50x10mm"} << QString()
            << "Custom.50x10mm" << QSizeF(141.732, 28.3465) << true;
    }

    void labelPageIsTheSavedPaper() {
        QFETCH(const bool, letter);
        QFETCH(const QStringList, options);
        QFETCH(const QString, lpoptions);
        QFETCH(const QString, media);
        QFETCH(const QSizeF, size);
        QFETCH(const bool, warned);
        const Queue printer = letter ? Queue::Letter : Queue::Default;
        const QString name = private_cups::queueName(printer);
        const QTemporaryDir home;
        // The queue is named in each row, so the saved options looked up are those of its own
        // "Dest" line. The home folder must last until the program has read it, which is why it is
        // a local of the test.
        const Ran sent = velmora(QStringList{"--number", "7", "--print=" + name} + options,
                                 withLpoptions(home, lpoptions));
        QCOMPARE(sent.status, 0);
        // Comparing the search result with the flag checks both directions: the warning must be
        // there in the rows that expect it and absent from the others.
        QCOMPARE(
            sent.errors.contains(QString("warning: printer '%1' prints on %2, whose printable area")
                                     .arg(name, media)),
            warned);
        QCOMPARE(sent.errors.contains("is smaller than a label (75.14 x 15.35 mm)"), warned);
        const QString attributes = jobAttributes(jobNumber(sent.errors));
        QCOMPARE(attribute(attributes, "media"), media);
        QCOMPARE(attribute(attributes, "print-scaling"), QString("none"));
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles(printer).size(), 1, jobArrivalLimitMs);
        const QString printedSize = pageSize(jobFiles(printer).first());
        const QStringList sides = printedSize.split(" x ");
        // Exact from a raw queue, where the toolkit's writer gives whole points; a filtering
        // queue gives the page its printer description's size, in whole points.
        const double slack = letter ? 0.5 : 0.01;
        // For A4 on the Letter queue a page in whole points, 595 x 842, is 0.276 and 0.11 away
        // from 595.276 x 841.89 and passes with 0.5. The raw queue must come within 0.01, where
        // 595 would fail.
        QVERIFY2(sides.size() == 2 && std::abs(sides[0].toDouble() - size.width()) < slack &&
                     std::abs(sides[1].toDouble() - size.height()) < slack,
                 qPrintable(printedSize));
    }

    // A text off its room is a warning, and with --strict a failed row that is not printed;
    // the other rows are, in one job.
    void strictFailsTheRowAndPrintsTheRest_data() {
        // Loose and strict page counts differ for labels, where the failed row takes its page with
        // it (3 and 2). On A4 the remaining labels still fill one page, so both are 1 and the
        // message has to show that a row is missing.
        QTest::addColumn<QStringList>("sheet");
        QTest::addColumn<int>("loosePages");
        QTest::addColumn<int>("strictPages");
        QTest::newRow("labels") << QStringList() << 3 << 2;
        QTest::newRow("a sheet") << QStringList{"--sheet", "A4"} << 1 << 1;
    }

    void strictFailsTheRowAndPrintsTheRest() {
        QFETCH(const QStringList, sheet);
        QFETCH(const int, loosePages);
        QFETCH(const int, strictPages);
        const QTemporaryDir dir;
        const QString csv = writeCsv(dir, "rows.csv", "number\n1\nWWW\n3\n");
        const Ran loose = velmora(QStringList{"--batch", csv, "--print"} + sheet);
        QCOMPARE(loose.status, 0);
        // The warning with its line number is required only for plain labels; for a sheet it is
        // enough that the job was sent.
        QVERIFY2(loose.errors.contains(" sent to ") &&
                     (!sheet.isEmpty() || loose.errors.contains(":3: warning: number runs")),
                 qPrintable(loose.errors));
        const Ran strict = velmora(QStringList{"--batch", csv, "--print", "--strict"} + sheet);
        // Status 1 here does not mean that nothing was printed: the job with the two good rows is
        // sent all the same, as the message and the second job file show.
        QCOMPARE(strict.status, 1);
        QVERIFY2(strict.errors.contains(":3: number runs") &&
                     strict.errors.contains("2 labels on ") &&
                     strict.errors.contains("; 1 rows failed"),
                 qPrintable(strict.errors));
        // Both runs are waited for together. The indexes below take the loose run's file as the
        // first and the strict run's as the second, so the order of the two runs matters.
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 2, jobArrivalLimitMs);
        QCOMPARE(pages(jobFiles()[0]), loosePages);
        QCOMPARE(pages(jobFiles()[1]), strictPages);
    }

    // A spreadsheet's own columns are left out with one warning, and a header of its own is
    // read with --column; with --strict such a file is refused before anything is sent.
    void columnsNoLabelTakesWarnOrRefuse_data() {
        QTest::addColumn<QStringList>("sheet");
        QTest::newRow("labels") << QStringList();
        QTest::newRow("a sheet") << QStringList{"--sheet", "A4"};
    }

    void columnsNoLabelTakesWarnOrRefuse() {
        QFETCH(const QStringList, sheet);
        const QTemporaryDir dir;
        const QString csv =
            writeCsv(dir, "rooms.csv", "seq,部屋名,number,note\n1,機関室,7,x\n2,医務室,8,y\n");
        const QStringList batch =
            QStringList{"--batch", csv, "--print", "--column", "line1=部屋名"} + sheet;
        const Ran sent = velmora(batch);
        QCOMPARE(sent.status, 0);
        QVERIFY2(sent.errors.count(" warning: ") == 1 &&
                     sent.errors.contains("rooms.csv:1: warning: ignoring 'seq', 'note' in the "
                                          "header") &&
                     sent.errors.contains(" sent to "),
                 qPrintable(sent.errors));
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
        // Two rows make two pages as labels and share one page on the A4 sheet.
        QCOMPARE(pages(jobFiles()[0]), sheet.isEmpty() ? 2 : 1);

        // The same arguments that printed a moment ago, with --strict added, must now end with
        // status 2 and without a job.
        const Ran strict = velmora(batch + QStringList{"--strict"});
        QCOMPARE(strict.status, 2);
        QVERIFY2(strict.errors.contains("'seq', 'note' in the header would be ignored, which "
                                        "--strict refuses") &&
                     !strict.errors.contains(" sent to "),
                 qPrintable(strict.errors));
        // Still the one file of the first run. The strict run reported no job, so there is nothing
        // to wait for.
        QCOMPARE(jobFiles().size(), 1);
    }

    void optionsAndTitleReachTheJob() {
        // --print-option is given twice to show that a later one adds to the earlier one instead
        // of replacing it.
        const Ran sent =
            velmora({"--line1", "ONE", "--print=" + queue(), "--print-option", "media=Letter",
                     "--print-option", "sides=two-sided-long-edge", "--title", "Dock 4 run"});
        QCOMPARE(sent.status, 0);
        const QString attributes = jobAttributes(jobNumber(sent.errors));
        QCOMPARE(attribute(attributes, "media"), QString("Letter"));
        QCOMPARE(attribute(attributes, "sides"), QString("two-sided-long-edge"));
        QCOMPARE(attribute(attributes, "job-name"), QString("Dock 4 run"));
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
        QCOMPARE(pages(jobFiles().first()), 1);

        // Without --title a single label's job is named after the program.
        const Ran untitled = velmora({"--print"});
        QCOMPARE(untitled.status, 0);
        QCOMPARE(attribute(jobAttributes(jobNumber(untitled.errors)), "job-name"),
                 QString("velmora-label"));
    }

    // A job's name is kept as given up to the server's 255 bytes; control characters, which
    // the server would answer by naming the job "Untitled", are dropped with a warning.
    void titleReachesTheJobAsTheServerKeepsIt_data() {
        QTest::addColumn<QStringList>("naming");
        QTest::addColumn<QString>("jobName");
        QTest::addColumn<QString>("warning");
        // é takes two bytes in UTF-8, so 127 of them and one "a" make 127 * 2 + 1 = 255 bytes in
        // only 128 characters. A limit counted in characters would not be at its edge here.
        const QString longest = QString(127, QChar(0xe9)) + "a";
        QTest::newRow("255 bytes") << QStringList{"--title", longest} << longest << QString();
        // Tab, escape and newline are removed and nothing is put in their place, so "Dock", tab,
        // "4" closes up to "Dock4", while the ordinary space before "run" stays.
        QTest::newRow("control characters in the title")
            << QStringList{"--title", "Dock\t4\x1b run\n"} << "Dock4 run"
            << "warning: the job's title has control characters, which a job's name cannot "
               "hold; the job is named 'Dock4 run' without them";
        // U+0085 is a control character above the ASCII range, so the row shows that more than the
        // codes below 0x20 are dropped, and that a name given as a print option is treated like a
        // title.
        QTest::newRow("control characters in job-name")
            << QStringList{"--print-option", "job-name=a\u0085b"} << "ab"
            << "warning: --print-option job-name has control characters";
    }

    void titleReachesTheJobAsTheServerKeepsIt() {
        QFETCH(const QStringList, naming);
        QFETCH(const QString, jobName);
        QFETCH(const QString, warning);
        const Ran sent = velmora(QStringList{"--print"} + naming);
        QCOMPARE(sent.status, 0);
        // An empty expectation means that no warning of any kind may appear.
        if (warning.isEmpty()) {
            QVERIFY2(!sent.errors.contains("warning"), qPrintable(sent.errors));
        } else {
            QVERIFY2(sent.errors.contains(warning), qPrintable(sent.errors));
        }
        const QString attributes = jobAttributes(jobNumber(sent.errors));
        QCOMPARE(attribute(attributes, "job-name"), jobName);
        QVERIFY2(!attributes.contains("Untitled"), qPrintable(attributes));
        // Nothing more is read from the file; the wait keeps the job from still being under way
        // when cleanup looks at the queues.
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
    }

    // Each mode that prints: a label, a batch, a sheet, a sheet batch.
    void everyPrintMode_data() {
        // Rows shared by the tests whose own _data slots call this one. Qt Test does not run a
        // slot ending in _data as a test of its own. The CSV file is a bare name here because the
        // folder exists only once a test runs; inFolder then turns it into a path.
        QTest::addColumn<QStringList>("mode");
        QTest::addColumn<int>("labels");
        QTest::newRow("a label") << QStringList() << 1;
        QTest::newRow("a batch") << QStringList{"--batch", "three.csv"} << 3;
        QTest::newRow("a sheet") << QStringList{"--sheet", "A4"} << 1;
        QTest::newRow("a sheet batch") << QStringList{"--batch", "three.csv", "--sheet", "A4"} << 3;
    }

    // A queue named is the one that prints, whichever the server's default.
    void namedQueueTakesTheJob_data() { everyPrintMode_data(); }
    void namedQueueTakesTheJob() {
        QFETCH(const QStringList, mode);
        QFETCH(const int, labels);
        const QTemporaryDir dir;
        // Written for all modes, though only the batch modes read it, so that the test needs no
        // case of its own for them.
        writeCsv(dir, "three.csv", threeRows);
        const QString second = private_cups::queueName(Queue::Second);
        const Ran sent = velmora(QStringList{"--print=" + second} + inFolder(dir, mode));
        QCOMPARE(sent.status, 0);
        // "%1 label" matches both "1 label" and "3 labels", so one text serves all the rows.
        QVERIFY2(sent.errors.contains(QString("%1 label").arg(labels)) &&
                     sent.errors.contains(" sent to " + second + " as job "),
                 qPrintable(sent.errors));
        // The server's own record of the printer is checked as well as the program's message,
        // which could name one queue while the job went to another.
        const QString printer = attribute(jobAttributes(jobNumber(sent.errors)), "job-printer-uri");
        QVERIFY2(printer.endsWith("/printers/" + second), qPrintable(printer));
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles(Queue::Second).size(), 1, jobArrivalLimitMs);
        // With no job left unfinished on any queue, the empty folders checked next cannot just be
        // waiting for a stray job that has yet to print.
        QCOMPARE(unfinishedJobs(), QString());
        QCOMPARE(jobFiles(Queue::Default), QStringList());
        QCOMPARE(jobFiles(Queue::Letter), QStringList());
    }

    // What --print-option asks reaches the job beside what the mode asks for itself.
    void printOptionsReachTheJob_data() { everyPrintMode_data(); }
    void printOptionsReachTheJob() {
        QFETCH(const QStringList, mode);
        const QTemporaryDir dir;
        writeCsv(dir, "three.csv", threeRows);
        // Neither option is one that a mode sets for itself, and 71 is not the default priority of
        // CUPS, 50, so finding both on the job shows that they came from the command line.
        const Ran sent =
            velmora(QStringList{"--print", "--print-option", "sides=two-sided-short-edge",
                                "--print-option", "job-priority=71"} +
                    inFolder(dir, mode));
        QCOMPARE(sent.status, 0);
        const QString attributes = jobAttributes(jobNumber(sent.errors));
        QCOMPARE(attribute(attributes, "sides"), QString("two-sided-short-edge"));
        QCOMPARE(attribute(attributes, "job-priority"), QString("71"));
        // Sheets also ask for their paper and for no scaling; options given by the user must not
        // push these out of the job.
        if (mode.contains("--sheet")) {
            QCOMPARE(attribute(attributes, "media"), QString("A4"));
            QCOMPARE(attribute(attributes, "print-scaling"), QString("none"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
    }

    // Without a queue the job goes where lp would send it.
    void defaultDestinationAsLpChoosesIt_data() {
        // Each row sets one way of choosing a queue: an environment variable, the user's lpoptions
        // file, or none, which leaves the server's default. Empty strings mean that this way is
        // not used.
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("lpoptions");
        QTest::addColumn<QString>("destination");
        QTest::newRow("the server's default") << QString() << QString() << queue();
        QTest::newRow("LPDEST") << "LPDEST" << QString() << "second";
        QTest::newRow("PRINTER") << "PRINTER" << QString() << "second";
        QTest::newRow("the user's lpoptions") << QString() << "Default second\n"
                                              << "second";
    }

    void defaultDestinationAsLpChoosesIt() {
        QFETCH(const QString, variable);
        QFETCH(const QString, lpoptions);
        QFETCH(const QString, destination);
        // An extra queue on the device that the default queue uses too, so its job's file turns up
        // where jobFiles() looks without an argument. -E after -p enables the queue and lets it
        // accept jobs.
        admin({"lpadmin", "-p", "second", "-E", "-v", environment("VELMORA_CUPS_DEVICE")});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!variable.isEmpty()) {
            env.insert(variable, "second");
        }
        const QTemporaryDir home;
        // HOME is replaced only in the row that tests the lpoptions file; the other rows keep the
        // home they were started with.
        if (!lpoptions.isEmpty()) {
            QVERIFY(QDir(home.path()).mkpath(".cups"));
            QFile file(home.filePath(".cups/lpoptions"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(lpoptions.toUtf8());
            env.insert("HOME", home.path());
        }
        const Ran sent = velmora({"--print"}, env);
        // Printed before the queue goes, which would cancel its jobs.
        const bool arrived =
            sent.status == 0 &&
            QTest::qWaitFor([] { return jobFiles().size() == 1; }, jobArrivalLimitMs);
        // The queue is removed before the outcome is checked, because a failing check returns at
        // once and would leave it on the server for later tests. For the same reason the arrival
        // is kept in a variable instead of being tested with a QTRY macro.
        admin({"lpadmin", "-x", "second"});
        QCOMPARE(sent.status, 0);
        QVERIFY2(sent.errors.contains(" sent to " + destination + " as job "),
                 qPrintable(sent.errors));
        QVERIFY(arrived);
    }

    void quietLeavesOnlyErrors() {
        // A Letter sheet on this queue gives a warning, as the second run shows, so the empty
        // output proves that --quiet silences warnings as well as the report of the sent job.
        const Ran quiet = velmora({"--print", "--quiet", "--sheet", "Letter"});
        QCOMPARE(quiet.status, 0);
        QCOMPARE(quiet.errors, QString());
        const Ran told = velmora({"--print", "--sheet", "Letter"});
        QCOMPARE(told.status, 0);
        // The queue prints on A4 unless told.
        QVERIFY2(told.errors.contains("warning: printer '" + queue() + "' prints on A4"),
                 qPrintable(told.errors));
        // The quiet run must have printed too: two files, one for each run.
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 2, jobArrivalLimitMs);
    }

    // The paper asked for with --print-option wins over the sheet's: the warning says what
    // that does to the labels, and nothing when it is the sheet's own paper by another name.
    void mediaOptionOverTheSheetsPaper_data() {
        // An empty warning stands for a run without any. The last two rows name the same A4 by its
        // short and its PWG name, so papers have to be compared by what they are and not by
        // spelling.
        QTest::addColumn<QString>("media");
        QTest::addColumn<QString>("warning");
        QTest::newRow("another paper")
            << "Letter"
            << "warning: --print-option media=Letter asks for other paper than the sheets are "
               "laid out on, A4 (210 x 297 mm): the labels will be misplaced on Letter";
        QTest::newRow("the sheet's paper") << "A4" << QString();
        QTest::newRow("the sheet's paper by its PWG name") << "iso_a4_210x297mm" << QString();
    }

    void mediaOptionOverTheSheetsPaper() {
        QFETCH(const QString, media);
        QFETCH(const QString, warning);
        const Ran sent = velmora({"--print", "--sheet", "A4", "--print-option", "media=" + media});
        QCOMPARE(sent.status, 0);
        if (warning.isEmpty()) {
            QVERIFY2(!sent.errors.contains("warning"), qPrintable(sent.errors));
        } else {
            QVERIFY2(sent.errors.contains(warning), qPrintable(sent.errors));
            // The particular warning stands in for the general one about the sheet's paper; the
            // user is not to be told both.
            QVERIFY2(!sent.errors.contains("asks for its sheet's paper"), qPrintable(sent.errors));
        }
        // The job carries the name exactly as typed, even where it is another name for the sheet's
        // own paper.
        QCOMPARE(attribute(jobAttributes(jobNumber(sent.errors)), "media"), media);
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
    }

    void failuresSendNothing_data() {
        // Building blocks for the rows below: commands that take the default queue away, put it
        // back on its device and make it the default again.
        const QStringList remove{"lpadmin", "-x", queue()};
        const QStringList add{"lpadmin", "-p", queue(),
                              "-E",      "-v", environment("VELMORA_CUPS_DEVICE")};
        const QStringList makeDefault{"lpadmin", "-d", queue()};
        // breakServer and repairServer are admin commands run before and after the program. In
        // these rows status 1 goes with trouble at the print server and status 2 with arguments
        // the program rejects itself.
        QTest::addColumn<QList<QStringList>>("breakServer");
        QTest::addColumn<QList<QStringList>>("repairServer");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QList<QStringList> none;
        QTest::newRow("no printer at all")
            << private_cups::removeEveryQueue() << private_cups::addEveryQueue()
            << QStringList{"--print"} << QString() << 1
            << "there is no printer on the print server";
        // Removing the queue and adding it again leaves it in place but no longer the default, as
        // lpadmin -p does not restore that. The repair therefore needs only lpadmin -d.
        QTest::newRow("no default printer")
            << QList<QStringList>{remove, add} << QList<QStringList>{makeDefault}
            << QStringList{"--print"} << QString() << 1
            << "there is no default printer; name one with --print=QUEUE (the server has " +
                   queue();
        QTest::newRow("an unknown queue") << none << none << QStringList{"--print=nowhere"}
                                          << QString() << 1 << "there is no printer 'nowhere'";
        QTest::newRow("a queue refusing jobs")
            << QList<QStringList>{{"cupsreject", queue()}}
            << QList<QStringList>{{"cupsaccept", queue()}} << QStringList{"--print"} << QString()
            << 1 << "printer '" + queue() + "' is not accepting jobs";
        // A socket path in the temporary folder on which no server is expected to listen. It is
        // given to the program alone, so the checks afterwards still ask the private server.
        QTest::newRow("no server") << none << none << QStringList{"--print"}
                                   << QDir::temp().filePath("velmora-no-server.sock") << 1
                                   << "cannot reach the print server";
        QTest::newRow("an option value the server refuses")
            << none << none << QStringList{"--print", "--print-option", "copies=many"} << QString()
            << 1 << "printer '" + queue() + "' refused the job";
        QTest::newRow("a file option")
            << none << none << QStringList{"--print", "-o", "label.png"} << QString() << 2
            << "--output is for files and does not go with --print";
        QTest::newRow("a bitmap scale")
            << none << none << QStringList{"--print", "--scale", "2"} << QString() << 2
            << "--scale is for files and does not go with --print";
        QTest::newRow("a sheet written as well")
            << none << none << QStringList{"--print", "--sheet", "A4", "--force"} << QString() << 2
            << "--force is for files and does not go with --print";
        QTest::newRow("an unreadable option")
            << none << none << QStringList{"--print", "--print-option", "media"} << QString() << 2
            << "--print-option takes NAME=VALUE";
        // The queue has to be joined to --print with an equals sign; as a word of its own it is a
        // stray argument, and the message must show the spelling that works.
        QTest::newRow("a queue given as a separate word")
            << none << none << QStringList{"--print", queue()} << QString() << 2
            << "unexpected argument '" + queue() +
                   "'; to name the printer, write --print=" + queue();
        QTest::newRow("a title too long for the server")
            << none << none << QStringList{"--print", "--title", QString(100000, 'T')} << QString()
            << 2
            << "the job's title is 100000 bytes long in UTF-8, and the print server (CUPS) "
               "keeps a job's name of at most 255 bytes; shorten it";
        // 128 times the two-byte é is 256 bytes, one more than the server keeps, though only 128
        // characters. Together with the row of exactly 255 bytes in
        // titleReachesTheJobAsTheServerKeepsIt it pins the limit from both sides.
        QTest::newRow("a job-name too long for the server")
            << none << none
            << QStringList{"--print", "--print-option", "job-name=" + QString(128, QChar(0xe9))}
            << QString() << 2 << "--print-option job-name is 256 bytes long in UTF-8";
        QTest::newRow("a title without --print") << none << none << QStringList{"--title", "x"}
                                                 << QString() << 2 << "--title goes with --print";
    }

    void failuresSendNothing() {
        QFETCH(const QList<QStringList>, breakServer);
        QFETCH(const QList<QStringList>, repairServer);
        QFETCH(const QStringList, arguments);
        QFETCH(const QString, server);
        QFETCH(const int, status);
        QFETCH(const QString, message);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An empty server leaves the CUPS_SERVER setting of the test's own environment in force.
        if (!server.isEmpty()) {
            env.insert("CUPS_SERVER", server);
        }
        for (const QStringList& command : breakServer) {
            admin(command);
        }
        const Ran ran = velmora(arguments, env);
        // The repair runs before any check, since a failed check would return and leave the server
        // broken for the tests that follow.
        for (const QStringList& command : repairServer) {
            admin(command);
        }
        QCOMPARE(ran.status, status);
        QVERIFY2(ran.errors.contains(message), qPrintable(ran.errors));
        // Besides the expected error there must be no report of a job, no job waiting on the
        // server and no file from the backend.
        QVERIFY2(!ran.errors.contains(" as job "), qPrintable(ran.errors));
        QCOMPARE(unfinishedJobs(), QString());
        QCOMPARE(jobFiles(), QStringList());
    }

    // A stopped queue takes the job and holds it: the run succeeds and says so.
    void stoppedQueueHoldsTheJob() {
        // cupsdisable stops the printing but not the accepting of jobs, unlike the cupsreject used
        // in failuresSendNothing_data, where the run fails.
        admin({"cupsdisable", queue()});
        const Ran sent = velmora({"--print"});
        // The list is taken while the queue is still stopped; once it is enabled the job prints
        // and leaves the list. The checks wait until the queue runs again, so that a failure does
        // not leave it stopped.
        const QString held = unfinishedJobs();
        admin({"cupsenable", queue()});
        QCOMPARE(sent.status, 0);
        QVERIFY2(sent.errors.contains("warning: printer '" + queue() + "' is stopped"),
                 qPrintable(sent.errors));
        QVERIFY2(sent.errors.contains("as job "), qPrintable(sent.errors));
        // lpstat names a job as queue, hyphen and number, so the held job must start with this
        // queue's name and the number the program reported.
        QVERIFY2(held.startsWith(queue() + "-" + QString::number(jobNumber(sent.errors))),
                 qPrintable(held));
        // Started again, the queue prints it.
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
    }

    // Interrupted while the job is being sent (here: while the rows still come in), the job is
    // cancelled on the server and the run fails.
    // A sheet run streams its PDF into the job as it is written, so its job is there while
    // the rows still come in, as a run of labels' is.
    void interruptionCancelsTheJob_data() {
        QTest::addColumn<QStringList>("sheet");
        QTest::newRow("labels") << QStringList();
        QTest::newRow("a sheet") << QStringList{"--sheet", "A4"};
    }

    void interruptionCancelsTheJob() {
        QFETCH(const QStringList, sheet);
        // The process is driven by hand because velmora() waits for the end, while here the
        // program must be caught with its input still open. "--batch -" makes it read the rows
        // from standard input.
        QProcess process;
        process.start(VELMORA_LABEL_PROGRAM, QStringList{"--batch", "-", "--print"} + sheet);
        QVERIFY(process.waitForStarted());
        // Rows enough for a sheet's rows read ahead to reach its page.
        QString rows = threeRows;
        for (int i = 0; i < 64; ++i) {
            rows += QString("1,%1,MORE,rows\n").arg(i);
        }
        // The write channel is left open on purpose: without an end of input the program cannot
        // finish the batch, so the signal reaches it while the job is still being sent.
        process.write(rows.toUtf8());
        // The signal must wait until the server knows the job, otherwise there would be nothing to
        // cancel and the test would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!unfinishedJobs().isEmpty(), jobArrivalLimitMs);
        // The listing's first word is like "name-12"; the part after the last hyphen is the job
        // number, so a queue name that has hyphens itself does no harm. It is noted now because
        // the job leaves this list once it is cancelled.
        const QString job = unfinishedJobs().section(' ', 0, 0).section('-', -1);
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(jobArrivalLimitMs));
        // A normal exit shows that the program handled SIGINT itself and was not ended by it,
        // which it must do to cancel the job and report it.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(
            errors.contains("interrupted: the job for printer '" + queue() + "' was cancelled"),
            qPrintable(errors));
        QCOMPARE(unfinishedJobs(), QString());
        // The server still answers for a cancelled job. Its state tells a cancelled job from one
        // that was printed, which would be gone from the unfinished list as well.
        QCOMPARE(attribute(jobAttributes(job.toInt()), "job-state"), QString("canceled"));
        QCOMPARE(jobFiles(), QStringList());
    }
};

// Runs the tests on a QCoreApplication, so no display is needed, while the waits still have an
// event loop and QImage works without a GUI application.
QTEST_GUILESS_MAIN(PrintCliTest)
#include "tst_print_cli.moc"
