#include "tests/support/velmora_test.h"

#include "platform/draw/canvas.h"
#include "platform/draw/line_shaper.h"

#include <QFontInfo>
#include <QImage>

#include <thread>

namespace {

// The canvas's font at a size, resolved for its 96 dpi as the canvas resolves it.
QFont labelFont(float points) {
    static QImage device = [] {
        QImage image(4, 4, QImage::Format_RGB32);
        image.setDotsPerMeterX(platform::Canvas::dotsPerMetre);
        image.setDotsPerMeterY(platform::Canvas::dotsPerMetre);
        return image;
    }();
    platform::Canvas canvas;
    canvas.setFontSize(points);
    return QFont(canvas.font(), &device);
}

QString described(const QList<QGlyphRun>& runs) {
    QStringList parts;
    for (const QGlyphRun& run : runs) {
        QStringList glyphs;
        for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i) {
            glyphs << QStringLiteral("%1@%2,%3")
                          .arg(run.glyphIndexes()[i])
                          .arg(run.positions()[i].x(), 0, 'g', 17)
                          .arg(run.positions()[i].y(), 0, 'g', 17);
        }
        parts << glyphs.join(' ');
    }
    return parts.join(" | ");
}

// The label's sizes, and some between them at odd fractions of a pixel.
const std::array<float, 7> sizes{28.0F, 12.0F, 7.0F, 9.0F, 10.5F, 6.25F, 48.0F};

} // namespace

class LineShaperTest : public QObject {
    Q_OBJECT

private slots:
    // Plain lines are shaped directly, to the very glyphs, positions and face the text layout
    // gives them: kerning pairs and ligature candidates of the face's GPOS and GSUB tables,
    // digits alone (common script), punctuation, spaces anywhere, long lines.
    void plainLinesGetTheTextLayoutsGlyphs_data() {
        QTest::addColumn<QString>("line");
        const QStringList lines{
            "AV",
            "To.",
            "fi fl ffi ffl",
            "AVATAR WAVE Yo, LT. P.A. Tr Ty Vo We",
            "954",
            "0123456789",
            "32-2398",
            ".,:;!?-/()[]{}%@+=<>\"'`^|~\\",
            " leading and trailing spaces ",
            "  ",
            "AUXILIARY SYSTEMS 32-2398",
            "CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR TO BE. A STITCH IN12345",
            "TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM.",
            "Ærö façade naïve œuvre café été",
            QString(300, u'W') + QString(200, u'f') + "i",
        };
        for (const QString& line : lines) {
            QTest::newRow(qPrintable(line.left(40))) << line;
        }
    }
    void plainLinesGetTheTextLayoutsGlyphs() {
        QFETCH(QString, line);
        for (const float points : sizes) {
            const QFont font = labelFont(points);
            platform::LineShaper shaper(font);
            QVERIFY2(shaper.shapesThisFont(), qPrintable(QString::number(points)));
            const std::optional<QList<QGlyphRun>> shaped = shaper.shape(line);
            QVERIFY2(shaped, qPrintable(QStringLiteral("%1 pt: not shaped").arg(points)));
            const QList<QGlyphRun> expected = platform::layOutLine(font, line);
            QCOMPARE(shaped->size(), expected.size());
            for (qsizetype i = 0; i < expected.size(); ++i) {
                QVERIFY2((*shaped)[i] == expected[i],
                         qPrintable(QStringLiteral("%1 pt\n shaped %2\n layout %3")
                                        .arg(points)
                                        .arg(described(*shaped), described(expected))));
                QCOMPARE((*shaped)[i].rawFont(), expected[i].rawFont());
                QCOMPARE((*shaped)[i].boundingRect(), expected[i].boundingRect());
                QCOMPARE((*shaped)[i].flags(), expected[i].flags());
            }
        }
    }

    // Lines that need the text layout's own analysis, or a face besides the label's, are left
    // to it: Japanese, symbols and emoji from fallback faces, marks, bidirectional text,
    // controls and format characters.
    void otherLinesAreLeftToTheTextLayout_data() {
        QTest::addColumn<QString>("line");
        const QStringList lines{
            "第5甲板",
            "DECK 第5",
            "\u2605",
            "Zürich",
            "R&D",
            "a\u00a0b",
            "A \u2192 B",
            "\U0001F600",
            "a\u0301e\u0308",
            "A\tB",
            "soft\u00adhyphen",
            "zero\u200bwidth",
            "\u05e9\u05dc\u05d5\u05dd AB",
            "AB \u0645\u0631\u062d\u0628\u0627",
            "x\u202ey",
            "\u0391\u0392\u0393",
            "\ufffc",
            "line\u2028separator",
            "ｶﾀｶﾅ",
            "",
        };
        for (const QString& line : lines) {
            QTest::newRow(qPrintable(line)) << line;
        }
    }
    void otherLinesAreLeftToTheTextLayout() {
        QFETCH(QString, line);
        platform::LineShaper shaper(labelFont(12));
        QVERIFY(shaper.shapesThisFont());
        QVERIFY(!shaper.shape(line));
    }

    // Anchors may name points of a glyph's outline, which HarfBuzz's own functions do not read
    // as the toolkit's engine does: a face positioning glyphs by anchors is not shaped here.
    void facesPositioningByAnchorsAreLeftToTheTextLayout() {
        QFont font = labelFont(12);
        font.setFamily(QStringLiteral("DejaVu Sans"));
        if (QFontInfo(font).family() != QStringLiteral("DejaVu Sans")) {
            QSKIP("DejaVu Sans is not installed");
        }
        platform::LineShaper shaper(font);
        QVERIFY(!shaper.shapesThisFont());
        QVERIFY(!shaper.shape(QStringLiteral("AV")));
    }

    // The toolkit's font engines belong to a thread: a copy shapes with its own, where it is
    // used, to the same glyphs.
    void aCopyShapesOnAnotherThread() {
        const QString line = QStringLiteral("AVATAR To. fi 0123");
        platform::LineShaper shaper(labelFont(12));
        const std::optional<QList<QGlyphRun>> here = shaper.shape(line);
        QVERIFY(here);
        // Made, used and let go in the other thread, with everything that holds its engine.
        bool shaped = false;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        std::thread([copy = platform::LineShaper(shaper), &line, &shaped, &glyphs,
                     &positions]() mutable {
            const std::optional<QList<QGlyphRun>> there = copy.shape(line);
            shaped = there && there->size() == 1;
            if (shaped) {
                glyphs = there->front().glyphIndexes();
                positions = there->front().positions();
            }
        }).join();
        QVERIFY(shaped);
        QCOMPARE(glyphs, here->front().glyphIndexes());
        QCOMPARE(positions, here->front().positions());
    }
};

VELMORA_TEST_MAIN(LineShaperTest)
#include "tst_line_shaper.moc"
