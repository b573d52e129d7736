#include "tests/support/font_file.h"
#include "tests/support/velmora_test.h"

#include "platform/draw/canvas.h"
#include "platform/draw/twips.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

QImage darkPicture(QSize size = {284, 58}, int dotsPerMetre = 3780) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(2, 1, 1));
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    return picture;
}

platform::Canvas whiteTextCanvas(const QImage& picture, float points) {
    platform::Canvas canvas(picture);
    canvas.setFontSize(points);
    canvas.setForeColor(qRgb(255, 255, 255));
    return canvas;
}

// The text printed alone where line 1 goes, on the dark picture.
QImage printedAlone(const QString& text, float points = 12) {
    platform::Canvas canvas = whiteTextCanvas(darkPicture(), points);
    canvas.setCurrentX(1000);
    canvas.setCurrentY(160);
    canvas.print(text);
    return canvas.image();
}

// The height of the ink in pixels, to a fraction of a pixel: each row counts by how much of it
// the glyph covers, against a row that only the glyph's upright strokes cross (the median
// row). Antialiasing shares a partly covered edge row's coverage out in proportion.
double inkHeight(const QImage& image, const QImage& background) {
    std::vector<double> rows;
    for (int y = 0; y < image.height(); ++y) {
        double covered = 0;
        for (int x = 0; x < image.width(); ++x) {
            const int ground = qGreen(background.pixel(x, y));
            covered += (qGreen(image.pixel(x, y)) - ground) / double(255 - ground);
        }
        rows.push_back(covered);
    }
    std::vector<double> inked;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(inked),
                 [](double r) { return r > 0; });
    if (inked.empty()) {
        return 0;
    }
    std::nth_element(inked.begin(), inked.begin() + inked.size() / 2, inked.end());
    const double upright = inked[inked.size() / 2];
    double height = 0;
    for (const double r : rows) {
        height += std::min(1.0, r / upright);
    }
    return height;
}

// Every colour the glyphs' edges can fall on: the bar colours, the field, the stripes and a
// spread of others, column by column.
QImage colourfulPicture() {
    const std::array<QRgb, 8> artwork{qRgb(0x75, 0x22, 0x19), qRgb(0x00, 0x61, 0x87),
                                      qRgb(0x80, 0x07, 0x80), qRgb(0x00, 0x07, 0x80),
                                      qRgb(0x6F, 0x85, 0x0A), qRgb(0x02, 0x01, 0x01),
                                      qRgb(0xF7, 0xF3, 0xF0), qRgb(0x77, 0x36, 0x43)};
    QImage picture = darkPicture();
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y,
                             x % 3 == 0 ? artwork[static_cast<std::size_t>((x / 3 + y) % 8)]
                                        : qRgb((x * 7 + y) % 256, (x * 13) % 256, (y * 29) % 256));
        }
    }
    return picture;
}

// The text as the toolkit's painter draws it on its own, glyph run by glyph run.
QImage drawnByThePainter(const QImage& picture, float points, QPointF twips, const QString& text) {
    QImage image = picture.copy();
    platform::Canvas fontSource(picture);
    fontSource.setFontSize(points);
    const QFont font(fontSource.font(), &image);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine().setLineWidth(1e6);
    layout.endLayout();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::white);
    for (const QGlyphRun& run : layout.glyphRuns()) {
        painter.drawGlyphRun(twips / 15.0, run);
    }
    return image;
}

} // namespace

class DrawTest : public QObject {
    Q_OBJECT

private slots:
    void twipsConvertAtFifteenAPixel() {
        QCOMPARE(platform::twips::rect(2805, 2100, 9885, 7215), QRect(187, 140, 659, 481));
        QCOMPARE(platform::twips::toPixels(1000), 1000.0 / 15.0);
        QCOMPARE(platform::twips::pointsToPixels(12), 16.0);
    }

    void labelFaceIsRealOrTheCondensedSubstitute() {
        const QString family = platform::Runtime::labelFontFamily();
        QVERIFY2(family == "LCARS" || family == "OSP-DIN", qPrintable(family));
    }

    void assigningAPictureResetsTheImageAndNeverTouchesTheSource() {
        const QImage source = darkPicture();
        platform::Canvas canvas = whiteTextCanvas(source, 12);
        canvas.setCurrentX(150);
        canvas.setCurrentY(150);
        canvas.print("HELLO");
        QVERIFY(!velmora_test::samePixels(canvas.image(), source));
        QVERIFY(velmora_test::samePixels(canvas.picture(), darkPicture()));
        canvas.setPicture(source);
        QVERIFY(velmora_test::samePixels(canvas.image(), source));
        // Again and again with the same picture, in white from the canvas's masks once they are
        // captured and in a colour the painter draws; a copy of the image taken before keeps
        // its text.
        for (int round = 0; round < 4; ++round) {
            canvas.setForeColor(round == 3 ? qRgb(40, 200, 90) : qRgb(255, 255, 255));
            canvas.setCurrentX(150);
            canvas.setCurrentY(150 + 60 * round);
            canvas.print("HELLO");
            const QImage drawn = canvas.image().copy();
            const QImage held = round % 2 == 0 ? canvas.image() : QImage();
            canvas.setPicture(source);
            QVERIFY2(velmora_test::samePixels(canvas.image(), source),
                     qPrintable(QString::number(round)));
            if (!held.isNull()) {
                QVERIFY(velmora_test::samePixels(held, drawn));
            }
        }
        QVERIFY(velmora_test::samePixels(source, darkPicture()));
    }

    void settingsAloneDrawNothing() {
        platform::Canvas canvas = whiteTextCanvas(darkPicture(), 28);
        canvas.setCurrentX(300);
        canvas.setCurrentY(300);
        canvas.print("");
        QVERIFY(velmora_test::samePixels(canvas.image(), darkPicture()));
    }

    void crLfStartsTheNextLineAndTheTextIsClipped() {
        platform::Canvas canvas = whiteTextCanvas(darkPicture(), 7);
        const QFontMetricsF metrics(canvas.font(), &canvas.image());
        const float lineTwips = static_cast<float>(metrics.height() * 15.0);
        canvas.setCurrentX(1000);
        canvas.setCurrentY(100);
        canvas.print(QString(200, 'W') + "\r\nI");
        QCOMPARE(canvas.size(), QSize(284, 58));
        QCOMPARE(canvas.currentX(), 0.0F);
        QCOMPARE(canvas.currentY(), 100.0F + 2 * lineTwips);

        // The second line starts at the left edge, one line below the first.
        const QRect changed = velmora_test::changedArea(canvas.image(), darkPicture());
        QCOMPARE(changed.right(), 283);
        QVERIFY2(changed.left() < 3, qPrintable(QString::number(changed.left())));
        const double secondLineTop = (100.0 + lineTwips) / 15.0;
        QVERIFY(changed.bottom() > secondLineTop);
    }

    void pointSizesFollowNinetySixDpiWhateverThePictureSays() {
        platform::Canvas at96 = whiteTextCanvas(darkPicture(), 12);
        platform::Canvas at72 = whiteTextCanvas(darkPicture({284, 58}, 2835), 12);
        for (platform::Canvas* canvas : {&at96, &at72}) {
            canvas->setCurrentX(100);
            canvas->setCurrentY(100);
            canvas->print("AUXILIARY 32");
        }
        QVERIFY(velmora_test::samePixels(at96.image(), at72.image()));
    }

    void anyTypedTextDrawsWithoutCrashing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("realGlyphs"); // each character has a face that draws it
        QTest::newRow("japanese") << QString("日本語のラベル") << true;
        QTest::newRow("emoji") << QString::fromUtf8("🚀✨") << true;
        QTest::newRow("control characters") << QString("\t\a\x1b\r\n\n\r") << false;
        QTest::newRow("cut surrogate pair") << QString(QChar(0xD83D)) << false;
        QTest::newRow("lone low surrogate") << QString(QChar(0xDE80)) + "A" << false;
    }
    void anyTypedTextDrawsWithoutCrashing() {
        QFETCH(QString, text);
        QFETCH(bool, realGlyphs);
        QCOMPARE(printedAlone(text).size(), QSize(284, 58));
        if (!realGlyphs) {
            return;
        }
        // No installed face has this private-use code point, so what is drawn for it is the
        // missing-glyph box.
        const char32_t unmapped = 0x10FFFD;
        QVERIFY(!velmora_test::anyInstalledFaceHas(unmapped));
        const QImage box = printedAlone(QString::fromUcs4(&unmapped, 1));
        for (const char32_t c : text.toUcs4()) {
            const QString code = QString("U+%1").arg(c, 4, 16, QChar('0')).toUpper();
            QVERIFY2(velmora_test::anyInstalledFaceHas(c),
                     qPrintable(code + ": no installed face has it; install the Debian packages "
                                       "fonts-ipafont-gothic fonts-symbola"));
            const QImage glyph = printedAlone(QString::fromUcs4(&c, 1));
            QVERIFY2(!velmora_test::samePixels(glyph, darkPicture()), qPrintable(code));
            QVERIFY2(!velmora_test::samePixels(glyph, box), qPrintable(code + " drew the box"));
        }
    }

    // The height of a capital from the face's own units per em at 96 dpi.
    void capitalHeightComesFromTheFaceAtNinetySixDpi_data() {
        QTest::addColumn<float>("points");
        QTest::newRow("7 pt") << 7.0F;
        QTest::newRow("12 pt") << 12.0F;
        QTest::newRow("28 pt") << 28.0F;
    }
    void capitalHeightComesFromTheFaceAtNinetySixDpi() {
        QFETCH(float, points);
        const velmora_test::FontFile face(platform::Runtime::labelFontFamily());
        const velmora_test::GlyphBox h = face.glyphBox(U'H');
        const double expected =
            (h.yMax - h.yMin) * velmora_test::pixelsPerEm(points) / face.unitsPerEm();
        platform::Canvas canvas = whiteTextCanvas(darkPicture(), points);
        canvas.setCurrentX(300);
        canvas.setCurrentY(0);
        canvas.print("H");
        const double measured = inkHeight(canvas.image(), darkPicture());
        // The measure is exact to a few hundredths of a pixel; at 90 dpi a capital is 0.7 pixel
        // lower at 12 points and 1.4 at 28.
        constexpr double tolerance = 0.25;
        QVERIFY2(std::abs(measured - expected) <= tolerance,
                 qPrintable(QString("H is %1 px high in %2, expected %3 px")
                                .arg(measured)
                                .arg(QString::fromUtf8(face.path()))
                                .arg(expected)));
    }

    // Measured without drawing, to the pixel print() would change on a canvas big enough to
    // clip nothing; glyph boxes from the font stay within a pixel of that.
    void inkBoundsAreThePixelsPrintChanges_data() {
        QTest::addColumn<float>("points");
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<QString>("text");
        QTest::newRow("number") << 28.0F << 180.0F << 160.0F << QString("954");
        QTest::newRow("wide letters") << 12.0F << 1000.0F << 160.0F << QString(30, u'W');
        QTest::newRow("japanese, from the fallback face")
            << 7.0F << 1000.0F << 550.0F << QString("品番 ラベル テスト");
        QTest::newRow("three lines") << 7.0F << 1000.0F << 550.0F << QString("Aj\r\nSAVES\r\n_g");
        QTest::newRow("only spaces") << 12.0F << 1000.0F << 160.0F << QString("   ");
    }
    void inkBoundsAreThePixelsPrintChanges() {
        QFETCH(float, points);
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(QString, text);
        const QImage sheet = darkPicture({800, 200});
        platform::Canvas canvas = whiteTextCanvas(sheet, points);
        canvas.setCurrentX(x);
        canvas.setCurrentY(y);
        const QRect ink = canvas.inkBounds(text);
        const QRectF glyphs = canvas.glyphBounds(text);
        QVERIFY(velmora_test::samePixels(canvas.image(), sheet));
        canvas.print(text);
        const QRect changed = velmora_test::changedArea(canvas.image(), sheet);
        QCOMPARE(ink, changed);
        if (!changed.isEmpty()) {
            QVERIFY2(glyphs.adjusted(-1, -1, 1, 1).contains(QRectF(changed)),
                     qPrintable(QStringLiteral("%1 %2 %3 %4")
                                    .arg(glyphs.left())
                                    .arg(glyphs.top())
                                    .arg(glyphs.right())
                                    .arg(glyphs.bottom())));
        }
    }

    // The canvas blends white glyphs itself from masks it keeps; that must give the painter's
    // own pixels, whatever the text, size, sub-pixel position and colour below.
    void whiteTextHasThePaintersPixels() {
        const QImage picture = colourfulPicture();
        QRandomGenerator random(2398);
        const QString letters =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgwy0123456789 .,:;-/'\"()&%WAVTo");
        QStringList texts{"954",
                          "AUXILIARY SYSTEMS 32-2398",
                          QString(120, u'W'),
                          "日本語のラベル",
                          "AV WA To LT",
                          "a\u0301e\u0308"};
        for (int i = 0; i < 150; ++i) {
            QString text;
            for (int length = 1 + random.bounded(40); length > 0; --length) {
                text += letters[random.bounded(static_cast<int>(letters.size()))];
            }
            texts << text;
        }
        const std::array<float, 4> sizes{28.0F, 12.0F, 7.0F, 9.0F};
        int drawn = 0;
        for (const QString& text : texts) {
            // The label's own origins, and others at any fraction of a pixel, some of them
            // above the top edge.
            const float points = sizes[static_cast<std::size_t>(drawn % 4)];
            const QPointF twips =
                drawn % 2 == 0 ? QPointF(1000, 160 + 240 * (drawn % 3))
                               : QPointF(random.bounded(3000.0), random.bounded(800.0) - 300);
            platform::Canvas canvas = whiteTextCanvas(picture, points);
            // The same line a second time comes from what the canvas kept of the first.
            for (int again = 0; again < 2; ++again) {
                canvas.setPicture(picture);
                canvas.setCurrentX(static_cast<float>(twips.x()));
                canvas.setCurrentY(static_cast<float>(twips.y()));
                canvas.print(text);
                const QImage expected = drawnByThePainter(picture, points, twips, text);
                QVERIFY2(velmora_test::samePixels(canvas.image(), expected),
                         qPrintable(QStringLiteral("%1 pt at %2,%3: %4")
                                        .arg(points)
                                        .arg(twips.x())
                                        .arg(twips.y())
                                        .arg(text)));
            }
            ++drawn;
        }
    }

    // A line that comes again lower down, or in a later print at another place, is placed
    // anew: each glyph at its own whole pixel and fraction of one, on both axes and on either
    // side of the picture's top-left corner.
    void repeatedLinesArePlacedWhereEachIs_data() {
        QTest::addColumn<float>("points");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QPointF>>("origins"); // in twips, printed one after another
        const QList<QPointF> around{{1000, 160}, {-37, -100}, {22, 8}, {1000, 160}, {-1, 450}};
        QTest::newRow("one line three times") << 9.0F << "AB\r\nAB\r\nAB" << around;
        QTest::newRow("small, five times") << 7.0F << "Wo\r\nWo\r\nWo\r\nWo\r\nWo" << around;
        QTest::newRow("descenders between") << 12.0F << "g_\r\nTT\r\ng_" << around;
        QTest::newRow("one line, many places")
            << 28.0F << "954"
            << QList<QPointF>{{180, 160}, {187, 163}, {-211, -7}, {180, 160}, {3, 1}};
    }
    void repeatedLinesArePlacedWhereEachIs() {
        QFETCH(const float, points);
        QFETCH(const QString, text);
        QFETCH(const QList<QPointF>, origins);
        const QImage picture = colourfulPicture();
        platform::Canvas canvas = whiteTextCanvas(picture, points);
        const QFont font(canvas.font(), &canvas.image());
        const double lineHeight = platform::twips::fromPixels(QFontMetricsF(font).height());
        for (const QPointF& origin : origins) {
            canvas.setPicture(picture);
            canvas.setCurrentX(static_cast<float>(origin.x()));
            canvas.setCurrentY(static_cast<float>(origin.y()));
            canvas.print(text);
            // Each line as the painter draws it alone: the first at the origin, the others at
            // the left edge, a line height lower each.
            QImage expected = picture;
            float y = static_cast<float>(origin.y());
            const QStringList lines = text.split(QStringLiteral("\r\n"));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QPointF at(i == 0 ? origin.x() : 0.0, y);
                expected = drawnByThePainter(expected, points, at, lines[i]);
                y = static_cast<float>(y + lineHeight);
            }
            QVERIFY2(
                velmora_test::samePixels(canvas.image(), expected),
                qPrintable(
                    QStringLiteral("%1 pt at %2,%3").arg(points).arg(origin.x()).arg(origin.y())));
        }
    }

    void japaneseGlyphsComeFromAFallbackFace() {
        platform::Canvas canvas = whiteTextCanvas(darkPicture(), 12);
        canvas.setCurrentX(1000);
        canvas.setCurrentY(160);
        canvas.print("日本");
        QVERIFY(!velmora_test::changedArea(canvas.image(), darkPicture()).isNull());
        // The glyph of 日 is the Japanese gothic face's own, at its size.
        const velmora_test::FontFile gothic("IPAPGothic");
        const velmora_test::GlyphBox sun = gothic.glyphBox(U'日');
        const double expected =
            (sun.yMax - sun.yMin) * velmora_test::pixelsPerEm(12) / gothic.unitsPerEm();
        const double measured = inkHeight(printedAlone("日"), darkPicture());
        QVERIFY2(std::abs(measured - expected) <= 0.25,
                 qPrintable(QString("日 is %1 px high, %2 px in %3")
                                .arg(measured)
                                .arg(expected)
                                .arg(QString::fromUtf8(gothic.path()))));
    }
};

VELMORA_TEST_MAIN(DrawTest)
#include "tst_draw.moc"
