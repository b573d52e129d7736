#include "velmora_test.h"

#include <canvas.h>
#include <failure.h>
#include <runtime.h>
#include <twips.h>
#include <version.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTimer>
#include <QWidget>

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

struct Handlers : QWidget {
    void fails() { throw platform::Failure(platform::Failure::PathAccess, "書けません"); }
    void failsOddly() { throw 42; }
};

} // namespace

class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void twipsConvertAtFifteenAPixel() {
        QCOMPARE(platform::twips::rect(2805, 2100, 9885, 7215), QRect(187, 140, 659, 481));
        QCOMPARE(platform::twips::toPixels(1000), 1000.0 / 15.0);
        QCOMPARE(platform::twips::pointsToPixels(12), 16.0);
    }

    void versionIsOneZeroOne() {
        QCOMPARE(platform::version::major, 1);
        QCOMPARE(platform::version::minor, 0);
        QCOMPARE(platform::version::revision, 1);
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
        QTest::newRow("japanese") << QString("日本語のラベル");
        QTest::newRow("emoji") << QString::fromUtf8("🚀✨");
        QTest::newRow("control characters") << QString("\t\a\x1b\r\n\n\r");
        QTest::newRow("cut surrogate pair") << QString(QChar(0xD83D));
        QTest::newRow("lone low surrogate") << QString(QChar(0xDE80)) + "A";
    }
    void anyTypedTextDrawsWithoutCrashing() {
        QFETCH(QString, text);
        platform::Canvas canvas = whiteTextCanvas(darkPicture(), 12);
        canvas.setCurrentX(1000);
        canvas.setCurrentY(160);
        canvas.print(text);
        QCOMPARE(canvas.size(), QSize(284, 58));
    }

    void japaneseGlyphsComeFromAFallbackFace() {
        platform::Canvas canvas = whiteTextCanvas(darkPicture(), 12);
        canvas.setCurrentX(1000);
        canvas.setCurrentY(160);
        canvas.print("日本");
        QVERIFY(!velmora_test::changedArea(canvas.image(), darkPicture()).isNull());
    }

    void aFailureEscapingAHandlerIsReportedAndTheProgramGoesOn() {
        QStringList shown;
        platform::Runtime::instance().setMessageBox(std::make_unique<RecordingMessageBox>(shown));
        Handlers handlers;
        platform::handler(&handlers, &Handlers::fails)();
        platform::handler(&handlers, &Handlers::failsOddly)();
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[0].contains("書けません"));
        QVERIFY(shown[1].contains("原因不明"));
        platform::Runtime::instance().setMessageBox(std::make_unique<platform::QtMessageBox>());
    }

    void endStopsTheEventLoopAtOnce() {
        bool ranAfterEnd = false;
        QObject context; // cancels the second timer when the test ends
        QTimer::singleShot(0, &context, [] { platform::Runtime::end(); });
        QTimer::singleShot(50, &context, [&ranAfterEnd] { ranAfterEnd = true; });
        QCOMPARE(platform::Runtime::exec(), 0);
        QVERIFY(!ranAfterEnd);
    }
};

VELMORA_TEST_MAIN(PlatformTest)
#include "tst_platform.moc"
