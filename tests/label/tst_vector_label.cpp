// The label drawn from shapes and text, as sheets and enlarged bitmaps draw it, against the
// committed pictures and the canvas's own drawing.
#include "edge_comparison.h"

#include <background_shape.h>
#include <canvas.h>
#include <fonts.h>
#include <label_renderer.h>
#include <vector_label.h>

#include <QGuiApplication>
#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(label::LabelTexts)

namespace {

// Each factor × factor block of pixels becomes their mean, rounded.
QImage boxAveraged(const QImage& large, int factor) {
    const QImage source = large.convertToFormat(QImage::Format_RGB32);
    QImage small(source.width() / factor, source.height() / factor, QImage::Format_RGB32);
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            int red = 0;
            int green = 0;
            int blue = 0;
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const QRgb pixel = source.pixel(x * factor + dx, y * factor + dy);
                    red += qRed(pixel);
                    green += qGreen(pixel);
                    blue += qBlue(pixel);
                }
            }
            const int count = factor * factor;
            small.setPixel(x, y,
                           qRgb((red + count / 2) / count, (green + count / 2) / count,
                                (blue + count / 2) / count));
        }
    }
    return small;
}

struct Difference {
    double mean = 0; // per channel, in levels of 255
    int largest = 0;
    double overQuarter = 0; // share of pixels with a channel more than 64 levels off
};

Difference difference(const QImage& a, const QImage& b) {
    Difference result;
    long long total = 0;
    int far = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int worst =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                     std::abs(qBlue(p) - qBlue(q));
            result.largest = std::max(result.largest, worst);
            far += worst > 64 ? 1 : 0;
        }
    }
    const double pixels = static_cast<double>(a.width()) * a.height();
    result.mean = static_cast<double>(total) / (3 * pixels);
    result.overQuarter = far / pixels;
    return result;
}

QImage editorsLabel(int background, const label::LabelTexts& texts) {
    platform::Canvas canvas;
    label::drawLabel(canvas, label::backgroundPicture(background), texts);
    return canvas.image();
}

} // namespace

class VectorLabelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::fonts::installSubstitutions(); }

    // One description draws both: the committed bitmaps and the shapes, at any whole scale,
    // reduced again to the natural size, agree everywhere but where the rounded ends blend.
    void shapesAgreeWithTheCommittedBitmaps_data() {
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("scale");
        for (int background = 0; background < label::backgroundCount; ++background) {
            for (const int scale : {1, 2, 5}) {
                QTest::addRow("background %d at %d x", background, scale) << background << scale;
            }
        }
    }
    void shapesAgreeWithTheCommittedBitmaps() {
        QFETCH(int, background);
        QFETCH(int, scale);
        const QImage bitmap = label::backgroundPicture(background);
        const QImage shapes = label::background::renderedBackground(background, scale);
        QCOMPARE(shapes.size(), bitmap.size() * scale);
        const QImage reduced = boxAveraged(shapes, scale);
        const velmora_test::EdgeComparison comparison =
            velmora_test::compareOutsideEdges(reduced, bitmap);
        QVERIFY2(!comparison.firstFault, qPrintable(comparison.describe(reduced, bitmap)));
        // Only the rounded ends blend: the stripes and the speck sit on whole pixels.
        QVERIFY2(comparison.differingEdgePixels <= 2 * label::background::height * 3,
                 qPrintable(comparison.describe(reduced, bitmap)));
    }

    // Texts at twice (three times) their size, reduced to the natural size by 2 × 2 (3 × 3)
    // box averaging, come out close to the editor's label: the same glyphs in the same places,
    // only antialiased from finer pixels.
    void enlargedLabelReducesToTheEditorsLabel_data() {
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("background");
        QTest::addColumn<label::LabelTexts>("texts");
        for (const int scale : {2, 3}) {
            QTest::addRow("defaults at %d x", scale) << scale << 0 << label::defaultTexts();
            QTest::addRow("line breaks at %d x", scale)
                << scale << 3 << label::LabelTexts{"1", "TWO\r\nLINES", "A\r\nB", "END"};
            QTest::addRow("japanese at %d x", scale)
                << scale << 4 << label::LabelTexts{"日本語", "品番 ラベル", "テスト", "三"};
        }
    }
    void enlargedLabelReducesToTheEditorsLabel() {
        QFETCH(int, scale);
        QFETCH(int, background);
        QFETCH(label::LabelTexts, texts);
        const QImage editor = editorsLabel(background, texts);
        const QImage enlarged = label::renderedLabel(background, texts, scale);
        QCOMPARE(enlarged.size(), editor.size() * scale);
        QCOMPARE(enlarged.dotsPerMeterX(), scale * platform::Canvas::dotsPerMetre);
        const Difference off = difference(boxAveraged(enlarged, scale), editor);
        qInfo("mean %.2f levels, largest %d, %.2f %% of pixels more than 64 levels off", off.mean,
              off.largest, 100 * off.overQuarter);
        // Tolerance: a mean under 6 levels of 255 per channel, and under 3 % of the pixels more
        // than 64 levels off, all on glyph edges (measured: at most 4.0 levels and 1.6 %). The
        // glyphs of the natural size sit on whole pixel rows, those of the enlarged one on
        // finer rows, so the edges move by up to half a pixel; a text one pixel off or at the
        // wrong size is several times over both.
        QVERIFY(off.mean < 6.0);
        QVERIFY(off.overQuarter < 0.03);
    }
};

QTEST_MAIN(VectorLabelTest)
#include "tst_vector_label.moc"
