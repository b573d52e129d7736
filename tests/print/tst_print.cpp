// Printing from the main window through a real CUPS server that with_private_cups.sh runs for
// this test alone; what the server receives is measured on the rendered page.

#include "tests/print/printed_pdf.h"
#include "tests/print/private_cups.h"
#include "tests/support/velmora_test.h"

#include "label/form/form1.h"
#include "label/printer/sheet_printer.h"
#include "platform/window/picturebox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using private_cups::admin;
using private_cups::environment;
using private_cups::jobFiles;
using private_cups::Queue;
using private_cups::removeJobFiles;

constexpr double mmPerInch = 25.4;
constexpr double mmPerPoint = mmPerInch / 72.0;
// The resolution handed to pdftoppm, and the one inspect divides by to turn pixels back into
// millimetres, so both must use this constant. One pixel is 25.4 / 300, about 0.085 mm.
constexpr int rasterDpi = 300;
// Edge smoothing of the rasterised page blurs each side by about a pixel at 300 dpi.
constexpr double toleranceMm = 0.3;
// A bound on a hung server only; a job normally arrives within milliseconds.
constexpr int jobArrivalLimitMs = 30000;

// 284 x 58 pixels at 96 dpi.
constexpr double labelWidthMm = 284 / 96.0 * mmPerInch;
// 58 / 96 x 25.4 is 15.35 mm, and the width comes to 75.14 mm.
constexpr double labelHeightMm = 58 / 96.0 * mmPerInch;
// A queue without a PPD gets A4 with Qt's 10 pt printable margins.
constexpr double marginMm = 10 * mmPerPoint;
// In points, as pdfinfo prints the page size; 210 x 297 mm.
const QSizeF a4Points(595.276, 841.89);
// The same label in PDF points, 284 x 72 / 96, with 58 x 72 / 96 = 43.5 for the height. A change
// of the label's pixel size has to reach these and the millimetre constants alike.
constexpr double labelWidthPoints = 213;
constexpr double labelHeightPoints = 43.5;
constexpr double marginPoints = 10;

using printed_pdf::run;

// One job as the printer would put it on paper.
struct PrintedJob {
    // Stays 0 when pdfinfo's output has no page count, so a comparison with an expected count
    // fails.
    int pages = 0;
    QSizeF pagePoints;
    QRectF inkMm; // the dark pixels' bounding box, from the paper's top-left corner
};

// Measures the document twice over: pdfinfo gives the page count and paper size, and a grey bitmap
// of a single page gives the extent of what is dark on it. A page with no dark pixel yields an
// empty rectangle at the origin.
PrintedJob inspect(const QString& pdf) {
    PrintedJob job;
    const QString info = QString::fromUtf8(run("pdfinfo", {pdf}));
    job.pages = QRegularExpression(R"(^Pages:\s+(\d+))", QRegularExpression::MultilineOption)
                    .match(info)
                    .captured(1)
                    .toInt();
    // The pattern is tied to the start of a line by the multiline option. Without a match both
    // captures are empty and the size becomes 0 x 0, which fails the A4 check.
    const QRegularExpressionMatch size =
        QRegularExpression(R"(^Page size:\s+([\d.]+) x ([\d.]+) pts)",
                           QRegularExpression::MultilineOption)
            .match(info);
    job.pagePoints = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());

    // Deleted with its contents when the function returns; the bitmap is in memory by then.
    const QTemporaryDir work;
    const QString prefix = work.filePath("page");
    // With -singlefile pdftoppm renders one page and adds no page number to the name, which is why
    // the result can be opened as the prefix plus .pgm.
    run("pdftoppm", {"-r", QString::number(rasterDpi), "-gray", "-singlefile", pdf, prefix});
    const QImage page(prefix + ".pgm");
    if (page.isNull()) {
        qFatal("pdftoppm wrote no readable page for %s", qPrintable(pdf));
    }
    // One byte a pixel, so that a scan line can be indexed directly by x below.
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    QRect ink;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            // Darker than mid-grey counts as ink; the paler pixels of a smoothed edge stay outside
            // the box.
            if (line[x] < 128) {
                // Uniting with a null rectangle gives the other one, so the first dark pixel
                // starts the box and later ones stretch it.
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    const double mmPerPixel = mmPerInch / rasterDpi;
    job.inkMm = QRectF(ink.x() * mmPerPixel, ink.y() * mmPerPixel, ink.width() * mmPerPixel,
                       ink.height() * mmPerPixel);
    return job;
}

// The bound is inclusive and in millimetres: 0.3 mm is about three and a half pixels of the
// rasterised page.
bool near(double actual, double expected) {
    return std::abs(actual - expected) <= toleranceMm;
}

QString describe(const QRectF& mm) {
    return QString("%1 x %2 mm at (%3, %4) mm")
        .arg(mm.width(), 0, 'f', 2)
        .arg(mm.height(), 0, 'f', 2)
        .arg(mm.x(), 0, 'f', 2)
        .arg(mm.y(), 0, 'f', 2);
}

// The attributes the server keeps for job N, as "name (type) = value" lines, and one of them.
QString jobAttribute(const QString& jobFile, const QString& name) {
    const QString job = QFileInfo(jobFile).baseName().section('-', 1);
    const QString socket =
        QString::fromUtf8(QUrl::toPercentEncoding(environment("CUPS_SERVER"), QByteArray(), "/"));
    const QString attributes =
        QString::fromUtf8(run("ipptool", {"-tv", QString("ipp://%1/jobs/%2").arg(socket, job),
                                          "get-job-attributes.test"}));
    return QRegularExpression(QString(R"(^\s*%1 \([^)]*\) = (.*)$)").arg(name),
                              QRegularExpression::MultilineOption)
        .match(attributes)
        .captured(1)
        .trimmed();
}

// How many jobs the server knows of, finished or not.
int serverJobs() {
    return QString::fromUtf8(run("lpstat", {"-W", "all", "-o"}))
        .split('\n', Qt::SkipEmptyParts)
        .size();
}

// A message box that notes, with each message, how many jobs the server knew of then.
class JobCountingBox final : public platform::MessageBox {
public:
    JobCountingBox(QStringList& shown, QList<int>& jobs) : shown_(shown), jobs_(jobs) {}
    void show(const QString& text, QWidget* /*parent*/) override {
        shown_.append(text);
        jobs_.append(serverJobs());
    }

private:
    QStringList& shown_;
    QList<int>& jobs_;
};

// The harness's Letter queue as the default printer for one case; the raw queue is the default
// again when the case ends.
class LetterDefault {
public:
    LetterDefault() { admin({"lpadmin", "-d", private_cups::queueName(Queue::Letter)}); }
    ~LetterDefault() { admin({"lpadmin", "-d", private_cups::queueName()}); }
    LetterDefault(const LetterDefault&) = delete;
    LetterDefault& operator=(const LetterDefault&) = delete;
};

} // namespace

class PrintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!environment("VELMORA_CUPS_QUEUE").isEmpty() &&
                     !environment("VELMORA_CUPS_OUT").isEmpty(),
                 "run this test under tests/print/with_private_cups.sh");
        for (const char* tool : {"pdfinfo", "pdftoppm", "lpadmin", "cupsreject", "cupsaccept",
                                 "cupsdisable", "ipptool"}) {
            QVERIFY2(
                !QStandardPaths::findExecutable(tool).isEmpty(),
                qPrintable(
                    QString("%1 is missing; install the Debian packages: apt-get "
                            "install cups cups-client cups-filters cups-ipp-utils poppler-utils")
                        .arg(tool)));
        }
        platform::Runtime::instance().setMessageBox(std::make_unique<RecordingMessageBox>(shown_));
        platform::Runtime::instance().setPrinter(
            std::make_unique<label::SheetPrinter>(VELMORA_PRINT_MODULE));
        form_ = std::make_unique<label::Form1>();
        form_->Show();
        print_ = form_->findChild<QPushButton*>("Command5");
        canvas_ = form_->findChild<platform::PictureBox*>("Picture1(5)");
        QVERIFY(print_ != nullptr && canvas_ != nullptr);
    }

    void init() {
        removeJobFiles();
        shown_.clear();
    }

    void oneClickPrintsTheLabelAtNaturalSizeInTheCorner() {
        const QImage before = canvas_->image();
        print_->click();
        QCOMPARE(shown_, QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);

        const PrintedJob job = inspect(jobFiles().first());
        QCOMPARE(job.pages, 1);
        QVERIFY2(std::abs(job.pagePoints.width() - a4Points.width()) < 0.5 &&
                     std::abs(job.pagePoints.height() - a4Points.height()) < 0.5,
                 "the page is not A4, so the expected printable corner does not apply");
        QVERIFY2(std::abs(job.pagePoints.width() - a4Points.width()) < 0.01 &&
                     std::abs(job.pagePoints.height() - a4Points.height()) < 0.01,
                 "the page is not A4's exact size");
        const QString measured = describe(job.inkMm);
        qInfo("printed label: %s", qPrintable(measured));
        QVERIFY2(near(job.inkMm.x(), marginMm) && near(job.inkMm.y(), marginMm),
                 qPrintable(measured));
        QVERIFY2(near(job.inkMm.width(), labelWidthMm) && near(job.inkMm.height(), labelHeightMm),
                 qPrintable(measured));
        QVERIFY(velmora_test::samePixels(canvas_->image(), before));

        // What is printed is the label as drawn, pixel for pixel, drawn 213 x 43.5 pt (its
        // 96 dpi) at the printable corner.
        const QList<QImage> pictures = printed_pdf::images(jobFiles().first());
        QCOMPARE(pictures.size(), 1);
        QVERIFY(velmora_test::samePixels(pictures.first(),
                                         before.convertToFormat(QImage::Format_RGB32)));
        const std::vector<QRectF> placed =
            printed_pdf::placements(jobFiles().first(), job.pagePoints.height());
        QCOMPARE(placed.size(), std::size_t{1});
        const QRectF at = placed.front();
        const QString where = QString("%1 x %2 pt at (%3, %4) pt")
                                  .arg(at.width())
                                  .arg(at.height())
                                  .arg(at.x())
                                  .arg(at.y());
        qInfo("printed picture: %s", qPrintable(where));
        QVERIFY2(std::abs(at.width() - labelWidthPoints) < 0.01 &&
                     std::abs(at.height() - labelHeightPoints) < 0.01,
                 qPrintable(where));
        // The printable corner lies on the printer's own device pixels (1200 dpi here).
        constexpr double devicePixelPoints = 72.0 / 600;
        QVERIFY2(std::abs(at.x() - marginPoints) <= devicePixelPoints &&
                     std::abs(at.y() - marginPoints) <= devicePixelPoints,
                 qPrintable(where));
    }

    // On a default printer whose paper is Letter the page is Letter, asked for by name and
    // unscaled, so that the server's filters leave the label its natural size, at the printable
    // corner of that paper (18 x 36 pt in); the job is named after the window.
    void printsAtNaturalSizeOnTheDefaultPrintersPaper() {
        const LetterDefault letter;
        print_->click();
        QCOMPARE(shown_, QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles(Queue::Letter).size(), 1, jobArrivalLimitMs);
        const QString file = jobFiles(Queue::Letter).first();
        const PrintedJob job = inspect(file);
        QCOMPARE(job.pages, 1);
        QCOMPARE(job.pagePoints, QSizeF(612, 792));
        const QString measured = describe(job.inkMm);
        qInfo("printed label: %s", qPrintable(measured));
        QVERIFY2(near(job.inkMm.width(), labelWidthMm) && near(job.inkMm.height(), labelHeightMm),
                 qPrintable(measured));
        QVERIFY2(near(job.inkMm.x(), 18 * mmPerPoint) && near(job.inkMm.y(), 36 * mmPerPoint),
                 qPrintable(measured));
        QCOMPARE(jobAttribute(file, "media"), QString("na_letter_8.5x11in"));
        QCOMPARE(jobAttribute(file, "print-scaling"), QString("none"));
        QCOMPARE(jobAttribute(file, "document-name-supplied"), form_->windowTitle());
        QCOMPARE(jobAttribute(file, "job-name"), form_->windowTitle());
    }

    // A stopped printer takes the job and holds it: the user is told that it waits.
    void stoppedPrinterIsToldAndHoldsTheJob() {
        const QString queue = environment("VELMORA_CUPS_QUEUE");
        admin({"cupsdisable", queue});
        print_->click();
        admin({"cupsenable", queue});
        QCOMPARE(shown_.size(), 1);
        for (const QString& part : {"「" + queue + "」", QString("停止"), QString("再開")}) {
            QVERIFY2(shown_.first().contains(part), qPrintable(shown_.first()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
    }

    // A paper smaller than the label (here the one the user saved for the printer) is told
    // before the page is sent: part of the label will not be printed.
    void paperSmallerThanTheLabelIsTold() {
        const QDir home(QDir::homePath());
        QVERIFY(home.mkpath(".cups"));
        QFile lpoptions(home.filePath(".cups/lpoptions"));
        QVERIFY(lpoptions.open(QIODevice::WriteOnly));
        lpoptions.write("Dest " + environment("VELMORA_CUPS_QUEUE").toUtf8() +
                        " media=Custom.50x10mm\n");
        lpoptions.close();
        QList<int> jobsWhenShown;
        const int jobsBefore = serverJobs();
        platform::Runtime::instance().setMessageBox(
            std::make_unique<JobCountingBox>(shown_, jobsWhenShown));
        print_->click();
        platform::Runtime::instance().setMessageBox(std::make_unique<RecordingMessageBox>(shown_));
        lpoptions.remove();
        QCOMPARE(jobsWhenShown, QList<int>{jobsBefore});
        QCOMPARE(shown_.size(), 1);
        for (const QString& part : {QString("ラベルより小さい"), QString("custom_50x10mm")}) {
            QVERIFY2(shown_.first().contains(part), qPrintable(shown_.first()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
        QCOMPARE(jobAttribute(jobFiles().first(), "media"), QString("custom_50x10mm_50x10mm"));
    }

    void eachClickIsOneJobOfOnePage() {
        print_->click();
        // Clicked without waiting for the first job. Two pages gathered in one document would give
        // one file and never reach the count of two.
        print_->click();
        QCOMPARE(shown_, QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 2, jobArrivalLimitMs);
        for (const QString& file : jobFiles()) {
            QCOMPARE(inspect(file).pages, 1);
        }
    }

    void refusedPrintIsReportedAndTheNextOneWorks_data() {
        const QString queue = environment("VELMORA_CUPS_QUEUE");
        const QStringList remove{"lpadmin", "-x", queue};
        const QString device = environment("VELMORA_CUPS_DEVICE");
        const QStringList add{"lpadmin", "-p", queue, "-E", "-v", device};
        const QStringList makeDefault{"lpadmin", "-d", queue};

        QTest::addColumn<QList<QStringList>>("breakServer");
        QTest::addColumn<QList<QStringList>>("repairServer");
        QTest::addColumn<QStringList>("messageParts");
        QTest::newRow("no queue at all")
            << private_cups::removeEveryQueue() << private_cups::addEveryQueue()
            << QStringList{"使用できるプリンターが見つかりません", "「印刷」"};
        // A queue added again is not the default until it is made so.
        QTest::newRow("a queue but no default")
            << QList<QStringList>{remove, add} << QList<QStringList>{makeDefault}
            << QStringList{"既定のプリンターが設定されていません", queue, "「印刷」"};
        QTest::newRow("a queue that rejects jobs")
            << QList<QStringList>{{"cupsreject", queue}}
            << QList<QStringList>{{"cupsaccept", queue}}
            << QStringList{"受け付けませんでした", "「" + queue + "」", "「印刷」"};
    }

    void refusedPrintIsReportedAndTheNextOneWorks() {
        QFETCH(const QList<QStringList>, breakServer);
        QFETCH(const QList<QStringList>, repairServer);
        QFETCH(const QStringList, messageParts);
        const QImage before = canvas_->image();

        std::for_each(breakServer.begin(), breakServer.end(), admin);
        print_->click();
        // Repair before checking, so a failed check leaves the server fit for the next case.
        std::for_each(repairServer.begin(), repairServer.end(), admin);

        // Also guards first() below: a failed comparison leaves the test before an empty list is
        // read.
        QCOMPARE(shown_.size(), 1);
        for (const QString& part : messageParts) {
            QVERIFY2(shown_.first().contains(part), qPrintable(shown_.first()));
        }
        QCOMPARE(jobFiles(), QStringList());
        QVERIFY(velmora_test::samePixels(canvas_->image(), before));

        // No half-open document is left behind: the next click is a job of its own.
        print_->click();
        // Still the one message of the refused click, as shown_ is not cleared in between; the
        // second click added none.
        QCOMPARE(shown_.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
        QCOMPARE(inspect(jobFiles().first()).pages, 1);
    }

    // The module is loaded on the first print, and a module that cannot be loaded is reported
    // like a missing printer; once the right one is in place the next print loads it.
    void brokenModuleIsReportedAndTheNextPrintLoadsIt_data() {
        // The library copied to the module's path before the first click; an empty value leaves
        // the path without a file.
        QTest::addColumn<QString>("installed");
        QTest::newRow("no module") << QString();
        QTest::newRow("not a library") << QString(VELMORA_PRINT_MODULE_FIXTURES "/not_a_module.so");
        QTest::newRow("a module of another interface version")
            << QString(VELMORA_OTHER_VERSION_MODULE);
    }

    void brokenModuleIsReportedAndTheNextPrintLoadsIt() {
        QFETCH(const QString, installed);
        const QTemporaryDir dir;
        const QString path = dir.filePath("velmora-print.so");
        QVERIFY(installed.isEmpty() || QFile::copy(installed, path));
        platform::Runtime::instance().setPrinter(std::make_unique<label::SheetPrinter>(path));
        const QImage before = canvas_->image();

        print_->click();
        QCOMPARE(shown_.size(), 1);
        for (const QString& part : {QString("印刷機能"), path, QString("「印刷」")}) {
            QVERIFY2(shown_.first().contains(part), qPrintable(shown_.first()));
        }
        QCOMPARE(jobFiles(), QStringList());
        QVERIFY(velmora_test::samePixels(canvas_->image(), before));

        QFile::remove(path);
        QVERIFY(QFile::copy(VELMORA_PRINT_MODULE, path));
        print_->click();
        QCOMPARE(shown_.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
        QCOMPARE(inspect(jobFiles().first()).pages, 1);
    }

    void cleanupTestCase() {
        // The form goes while the recorder is still installed; only then does the runtime get a
        // message box that has no tie to this object's shown_.
        form_.reset();
        platform::Runtime::instance().setMessageBox(std::make_unique<platform::QtMessageBox>());
    }

private:
    // Messages shown since the last init, oldest first.
    QStringList shown_;
    std::unique_ptr<label::Form1> form_;
    QPushButton* print_ = nullptr;
    platform::PictureBox* canvas_ = nullptr;
};

VELMORA_TEST_MAIN(PrintTest)
#include "tst_print.moc"
