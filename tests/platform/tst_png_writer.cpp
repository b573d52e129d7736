#include "label/render/label_layout.h"
#include "label/render/label_renderer.h"
#include "platform/draw/canvas.h"
#include "platform/draw/png_writer.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Noise where every byte differs from the pixel before and the one above: nothing to repeat.
QImage noise(int width, int height, QImage::Format format, quint32 seed) {
    QImage picture(width, height, format);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = format == QImage::Format_ARGB32 ? random.generate()
                                                     : random.generate() | 0xFF000000U;
        }
    }
    return picture;
}

QImage flat(int width, int height, QRgb colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Columns that change every pixel but repeat from row to row: only the row above repeats.
QImage stripes(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = qRgb(x * 7, x * 13, x * 29);
        }
    }
    return picture;
}

// Runs of every length, from one pixel to far beyond the longest repeat a stream holds.
QImage runs(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    int left = 0;
    QRgb colour = 0;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (left-- <= 0) {
                left = static_cast<int>(random.bounded(1U, 400U));
                colour = random.generate() | 0xFF000000U;
            }
            row[x] = colour;
        }
    }
    return picture;
}

QImage drawnLabel(int background, const label::LabelTexts& texts) {
    platform::Canvas canvas;
    label::drawLabel(canvas, label::backgroundPicture(background), texts);
    return canvas.image();
}

} // namespace

class PngWriterTest : public QObject {
    Q_OBJECT

private slots:
    void decodesToTheSamePixels_data() {
        QTest::addColumn<QImage>("picture");
        for (int i = 0; i < label::backgroundCount; ++i) {
            QTest::addRow("label on background %d", i) << drawnLabel(i, label::defaultTexts());
        }
        QTest::newRow("label with new texts")
            << drawnLabel(1, {"407", "DECK 407", "ÄÖÜ 0123456789 abcdefghij", "MIXED case, Text!"});
        QTest::newRow("one pixel") << flat(1, 1, qRgb(1, 2, 3));
        QTest::newRow("flat, odd width") << flat(301, 203, qRgb(200, 100, 50));
        QTest::newRow("noise, odd width") << noise(37, 5, QImage::Format_RGB32, 1);
        // More than one block's worth of literals.
        QTest::newRow("noise, several blocks") << noise(300, 300, QImage::Format_RGB32, 2);
        QTest::newRow("noise with alpha") << noise(61, 40, QImage::Format_ARGB32, 3);
        QTest::newRow("rows repeated") << stripes(120, 50);
        // A row longer than the stream can reach back.
        QTest::newRow("rows past the window") << stripes(12000, 3);
        QTest::newRow("runs of every length") << runs(500, 80);
    }

    void decodesToTheSamePixels() {
        QFETCH(QImage, picture);
        const QByteArray bytes = platform::png::encode(picture);
        QVERIFY(!bytes.isEmpty());
        const QImage decoded = QImage::fromData(bytes, "PNG");
        QVERIFY(!decoded.isNull());
        const QImage::Format format =
            picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        const QImage expected = picture.convertToFormat(format);
        const QImage got = decoded.convertToFormat(format);
        QCOMPARE(got.size(), expected.size());
        for (int y = 0; y < expected.height(); ++y) {
            QVERIFY2(std::memcmp(got.constScanLine(y), expected.constScanLine(y),
                                 static_cast<std::size_t>(expected.width()) * 4) == 0,
                     qPrintable(QStringLiteral("row %1 differs").arg(y)));
        }
    }

    // The same encoder on one thread keeps its buffers: a large picture then a small one must
    // not leave anything of the first in the second.
    void aSmallPictureAfterALargeOneIsWhole() {
        QVERIFY(!platform::png::encode(noise(400, 400, QImage::Format_RGB32, 4)).isEmpty());
        const QImage small = noise(9, 4, QImage::Format_RGB32, 5);
        QCOMPARE(QImage::fromData(platform::png::encode(small), "PNG")
                     .convertToFormat(QImage::Format_RGB32),
                 small);
    }
};

int main(int argc, char** argv) {
    const QGuiApplication app(argc, argv);
    PngWriterTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_png_writer.moc"
