// Pictures on the sheet writer's pages, one place a page at a given corner: each page holds
// the picture's very pixels at 96 dpi, where the place says, on a page of its exact size.
#include "label/sheet/sheet_request.h"
#include "label/sheet/sheet_writer.h"

#include "tests/print/printed_pdf.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// An inch is 72 points or 25.4 mm, so an A4 width of 210 mm comes to about 595.28 pt.
constexpr double pointsPerMm = 72 / 25.4;
// At 96 dpi a pixel is 0.75 pt wide, so a picture of 284 x 58 pixels takes 213 x 43.5 pt.
constexpr double pointsPerPixel = 72.0 / 96;

// Noise in every channel, which any lossy compression or resampling would change.
QImage noise(QSize size, quint32 seed) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The top byte stays 0xff, as RGB32 keeps it, so only the three colour channels are
            // random.
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
        }
    }
    return image;
}

} // namespace

// One data-driven test: it writes noise pictures through the sheet writer into memory, saves the
// bytes to a file, then reads back the images, their placements and the page boxes and compares
// each with the row's numbers.
class PictureCellsTest : public QObject {
    Q_OBJECT

private slots:
    void picturesKeepTheirPixelsAtTheirCorner_data() {
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QPointF>("corner");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("pages");
        // A4 with 10 pt margins, Letter's printable corner, a roll narrower than the picture.
        QTest::newRow("A4") << QSizeF(210, 297) << QPointF(3.5278, 3.5278) << QSize(284, 58) << 1;
        QTest::newRow("Letter, three")
            << QSizeF(215.9, 279.4) << QPointF(6.35, 12.7) << QSize(284, 58) << 3;
        // The picture is about 75 x 15 mm, larger than this 50 x 10 mm page, and must still keep
        // its full size and its corner.
        QTest::newRow("smaller paper") << QSizeF(50, 10) << QPointF(1, 1) << QSize(284, 58) << 1;
        QTest::newRow("odd size") << QSizeF(100, 50) << QPointF(0, 0) << QSize(33, 7) << 2;
    }

    void picturesKeepTheirPixelsAtTheirCorner() {
        QFETCH(QSizeF, page);
        QFETCH(QPointF, corner);
        QFETCH(QSize, size);
        QFETCH(int, pages);
        // The place is exactly the picture's size at 96 dpi, 284 pixels giving about 75.14 mm, so
        // nothing needs scaling.
        const QSizeF placeMm = QSizeF(size) * (25.4 / 96);
        QByteArray pdf;
        QBuffer sink(&pdf);
        sink.open(QIODevice::WriteOnly);
        std::vector<QImage> pictures;
        {
            // The inner block ends the writer's life before the bytes in pdf are read.
            label::SheetWriter writer(label::onePlaceAPage(page, QRectF(corner, placeMm)),
                                      QStringLiteral("pictures"), sink);
            for (int i = 0; i < pages; ++i) {
                // Each page has its own seed, so pages swapped or repeated would show up as
                // differing pictures.
                pictures.push_back(noise(size, static_cast<quint32>(i + 1)));
                writer.add(pictures.back());
            }
            QVERIFY(writer.finish());
        }
        const QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pictures.pdf"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(pdf);
        // Closing flushes the bytes, which the readers below fetch again by file name.
        out.close();

        const QList<QImage> found = printed_pdf::images(file);
        // A wrong count ends the test here, which keeps the indexing below in range.
        QCOMPARE(found.size(), pages);
        for (int i = 0; i < pages; ++i) {
            QVERIFY2(found[i] == pictures[static_cast<std::size_t>(i)],
                     qPrintable(QStringLiteral("picture %1 differs").arg(i + 1)));
        }
        const std::vector<QRectF> placed = printed_pdf::placements(file, page.height());
        QCOMPARE(placed.size(), static_cast<std::size_t>(pages));
        for (const QRectF& at : placed) {
            const QString where = QStringLiteral("%1 x %2 pt at (%3, %4)")
                                      .arg(at.width())
                                      .arg(at.height())
                                      .arg(at.x())
                                      .arg(at.y());
            // For the A4 row the corner of 3.5278 mm must come back as 10 pt, within 0.01 pt.
            QVERIFY2(std::abs(at.width() - size.width() * pointsPerPixel) < 0.01 &&
                         std::abs(at.height() - size.height() * pointsPerPixel) < 0.01 &&
                         std::abs(at.x() - corner.x() * pointsPerMm) < 0.01 &&
                         std::abs(at.y() - corner.y() * pointsPerMm) < 0.01,
                     qPrintable(where));
        }
        for (qsizetype at = pdf.indexOf("/MediaBox ["); at >= 0;
             at = pdf.indexOf("/MediaBox [", at + 1)) {
            // The search text is 11 bytes long, so the numbers start at at + 11 and run up to the
            // closing bracket.
            const QList<QByteArray> box =
                pdf.mid(at + 11, pdf.indexOf(']', at) - at - 11).simplified().split(' ');
            QCOMPARE(box.size(), 4);
            // The size is the difference of opposite edges, since a box need not start at 0.
            QVERIFY2(std::abs(box[2].toDouble() - box[0].toDouble() - page.width() * pointsPerMm) <
                             0.01 &&
                         std::abs(box[3].toDouble() - box[1].toDouble() -
                                  page.height() * pointsPerMm) < 0.01,
                     pdf.mid(at, 64).constData());
        }
    }
};

QTEST_MAIN(PictureCellsTest)
#include "tst_picture_cells.moc"
