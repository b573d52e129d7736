// Printing from the main window through a real CUPS server that with_private_cups.sh runs for
// this test alone; what the server receives is measured on the rendered page.

#include "velmora_test.h"

#include <form1.h>
#include <picturebox.h>
#include <print_module.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double mmPerInch = 25.4;
constexpr double mmPerPoint = mmPerInch / 72.0;
constexpr int rasterDpi = 300;
// Edge smoothing of the rasterised page blurs each side by about a pixel at 300 dpi.
constexpr double toleranceMm = 0.3;
// A bound on a hung server only; a job normally arrives within milliseconds.
constexpr int jobArrivalLimitMs = 30000;

// 284 x 58 pixels at 96 dpi.
constexpr double labelWidthMm = 284 / 96.0 * mmPerInch;
constexpr double labelHeightMm = 58 / 96.0 * mmPerInch;
// A queue without a PPD gets A4 with Qt's 10 pt printable margins.
constexpr double marginMm = 10 * mmPerPoint;
const QSizeF a4Points(595.276, 841.89);

QString environment(const char* name) {
    return qEnvironmentVariable(name);
}

// Server administration between cases; a failure here is a broken harness, not a result.
void admin(const QStringList& command) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qFatal("%s failed: %s", qPrintable(command.join(' ')),
               qPrintable(QString::fromLocal8Bit(process.readAll())));
    }
}

QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished() || process.exitCode() != 0) {
        qFatal("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(' ')),
               process.readAllStandardError().constData());
    }
    return process.readAllStandardOutput();
}

QStringList jobFiles() {
    const QDir out(environment("VELMORA_CUPS_OUT"));
    QStringList files;
    for (const QString& name : out.entryList({"job-*.bin"}, QDir::Files, QDir::Name)) {
        files.append(out.filePath(name));
    }
    return files;
}

void removeJobFiles() {
    QDir out(environment("VELMORA_CUPS_OUT"));
    for (const QString& name : out.entryList(QDir::Files)) {
        out.remove(name);
    }
}

// One job as the printer would put it on paper.
struct PrintedJob {
    int pages = 0;
    QSizeF pagePoints;
    QRectF inkMm; // the dark pixels' bounding box, from the paper's top-left corner
};

PrintedJob inspect(const QString& pdf) {
    PrintedJob job;
    const QString info = QString::fromUtf8(run("pdfinfo", {pdf}));
    job.pages = QRegularExpression(R"(^Pages:\s+(\d+))", QRegularExpression::MultilineOption)
                    .match(info)
                    .captured(1)
                    .toInt();
    const QRegularExpressionMatch size =
        QRegularExpression(R"(^Page size:\s+([\d.]+) x ([\d.]+) pts)",
                           QRegularExpression::MultilineOption)
            .match(info);
    job.pagePoints = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());

    const QTemporaryDir work;
    const QString prefix = work.filePath("page");
    run("pdftoppm", {"-r", QString::number(rasterDpi), "-gray", "-singlefile", pdf, prefix});
    const QImage page(prefix + ".pgm");
    if (page.isNull()) {
        qFatal("pdftoppm wrote no readable page for %s", qPrintable(pdf));
    }
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    QRect ink;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (line[x] < 128) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    const double mmPerPixel = mmPerInch / rasterDpi;
    job.inkMm = QRectF(ink.x() * mmPerPixel, ink.y() * mmPerPixel, ink.width() * mmPerPixel,
                       ink.height() * mmPerPixel);
    return job;
}

// The label as the page shows it: the page rendered back at six times 96 dpi, where the
// printable corner (10 pt) is 80 pixels in and each pixel of the label is a block of 6 x 6
// pixels, averaged back to one. At four times or more the renderer enlarges a picture pixel by
// pixel rather than smoothing it.
constexpr int pageScale = 6;
constexpr int cornerPixels = 80;

QImage printedLabel(const QString& pdf, QSize size) {
    const QTemporaryDir work;
    const QString prefix = work.filePath("label");
    run("pdftoppm",
        {"-r", QString::number(96 * pageScale), "-singlefile", "-x", QString::number(cornerPixels),
         "-y", QString::number(cornerPixels), "-W", QString::number(size.width() * pageScale), "-H",
         QString::number(size.height() * pageScale), pdf, prefix});
    const QImage page = QImage(prefix + ".ppm").convertToFormat(QImage::Format_RGB32);
    if (page.size() != size * pageScale) {
        qFatal("pdftoppm wrote no page of the label's size for %s", qPrintable(pdf));
    }
    QImage label(size, QImage::Format_RGB32);
    constexpr int n = pageScale * pageScale;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < pageScale; ++dy) {
                for (int dx = 0; dx < pageScale; ++dx) {
                    const QRgb p = page.pixel(x * pageScale + dx, y * pageScale + dy);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                }
            }
            label.setPixel(x, y,
                           qRgb((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n));
        }
    }
    return label;
}

// How far two pictures of one size differ, by the largest difference in one channel of each
// pixel: the largest of all and the mean.
struct Difference {
    int largest = 0;
    double mean = 0;
};

Difference difference(const QImage& a, const QImage& b) {
    Difference d;
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            d.largest = std::max(d.largest, most);
            total += most;
        }
    }
    d.mean = total / (a.width() * a.height());
    return d;
}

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

} // namespace

class PrintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!environment("VELMORA_CUPS_QUEUE").isEmpty() &&
                     !environment("VELMORA_CUPS_OUT").isEmpty(),
                 "run this test under tests/print/with_private_cups.sh");
        for (const char* tool : {"pdfinfo", "pdftoppm", "lpadmin", "cupsreject", "cupsaccept"}) {
            QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                     qPrintable(QString("%1 is missing; install the Debian packages: apt-get "
                                        "install cups cups-client cups-filters poppler-utils")
                                    .arg(tool)));
        }
        platform::Runtime::instance().setMessageBox(std::make_unique<RecordingMessageBox>(shown_));
        platform::Runtime::instance().setPrinter(
            std::make_unique<platform::PrintModule>(VELMORA_PRINT_MODULE));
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
        const QString measured = describe(job.inkMm);
        qInfo("printed label: %s", qPrintable(measured));
        QVERIFY2(near(job.inkMm.x(), marginMm) && near(job.inkMm.y(), marginMm),
                 qPrintable(measured));
        QVERIFY2(near(job.inkMm.width(), labelWidthMm) && near(job.inkMm.height(), labelHeightMm),
                 qPrintable(measured));
        QVERIFY(velmora_test::samePixels(canvas_->image(), before));

        // What is printed is the label as drawn, texts and all. The page holds the picture
        // compressed as JPEG, whose ringing at the edges of the white texts moves a pixel by up
        // to about 50 levels (7 on average); a text missing or a pixel off leaves pixels 150 to
        // 230 levels away.
        const QImage printed = printedLabel(jobFiles().first(), before.size());
        const Difference d = difference(printed, before.convertToFormat(QImage::Format_RGB32));
        const QString measuredDifference =
            QString("largest difference %1, mean %2").arg(d.largest).arg(d.mean, 0, 'f', 2);
        qInfo("printed against the canvas: %s", qPrintable(measuredDifference));
        constexpr int largestTolerated = 96;
        constexpr double meanTolerated = 12;
        QVERIFY2(d.largest <= largestTolerated && d.mean <= meanTolerated,
                 qPrintable("the printed label is not the canvas: " + measuredDifference));
    }

    void eachClickIsOneJobOfOnePage() {
        print_->click();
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
            << QList<QStringList>{remove} << QList<QStringList>{add, makeDefault}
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

        QCOMPARE(shown_.size(), 1);
        for (const QString& part : messageParts) {
            QVERIFY2(shown_.first().contains(part), qPrintable(shown_.first()));
        }
        QCOMPARE(jobFiles(), QStringList());
        QVERIFY(velmora_test::samePixels(canvas_->image(), before));

        // No half-open document is left behind: the next click is a job of its own.
        print_->click();
        QCOMPARE(shown_.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
        QCOMPARE(inspect(jobFiles().first()).pages, 1);
    }

    // The module is loaded on the first print, and a module that cannot be loaded is reported
    // like a missing printer; once the right one is in place the next print loads it.
    void brokenModuleIsReportedAndTheNextPrintLoadsIt_data() {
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
        platform::Runtime::instance().setPrinter(std::make_unique<platform::PrintModule>(path));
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
        form_.reset();
        platform::Runtime::instance().setMessageBox(std::make_unique<platform::QtMessageBox>());
    }

private:
    QStringList shown_;
    std::unique_ptr<label::Form1> form_;
    QPushButton* print_ = nullptr;
    platform::PictureBox* canvas_ = nullptr;
};

VELMORA_TEST_MAIN(PrintTest)
#include "tst_print.moc"
