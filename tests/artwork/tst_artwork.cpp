// Checks the committed artwork under resources/ against how the pictures are meant to be drawn.
// Counts and coordinates are written out here as plain numbers on purpose: they must keep
// holding even if someone edits the drawing rules by mistake.

#include "tests/artwork/bitmap_files.h"

#include "label/render/background_shape.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

using label::background::ColumnSpan;
using label::background::fieldColour;
using label::background::leftFieldRun;
using label::background::rightFieldRun;
using label::background::speckColour;
using label::background::speckX;
using label::background::speckY;
using label::background::stripeColour;
using label::background::stripeColumns;

namespace {

// The size shared by all six background pictures. The icon has its own size, 32 by 32, and its
// tests do not use these constants.
constexpr int width = 284;
constexpr int height = 58;
constexpr int pixelsPerBackground = width * height;
// The bar is what the other colours leave over: 284 * 58 = 16472 pixels, less 745 of field, 464 of
// stripes and 1 speck, is 15262. backgroundPixelCounts() checks all four numbers, so one of them
// cannot change without another.
constexpr int barPixelsPerBackground = 15262;

// The order is relied on elsewhere: addBackgroundRows() pairs each name with a bar colour by
// position, and backgroundsDifferOnlyInTheBar() takes the first five. The last one repeats the
// first one's bar.
const QStringList backgroundNames{"background0.bmp", "background1.bmp", "background2.bmp",
                                  "background3.bmp", "background4.bmp", "canvas-initial.bmp"};

// Every colour the backgrounds are drawn with: field, stripe, speck, then the five bars.
const std::array<QRgb, 8> backgroundColours{0x020101, 0xF7F3F0, 0x773643, 0x752219,
                                            0x006187, 0x800780, 0x000780, 0x6F850A};

// The folder is a string literal fixed when the test is built, so the committed files are found
// whatever folder the test is started from.
QString sourcePath(const QString& relative) {
    return QStringLiteral(VELMORA_RESOURCES_DIR "/") + relative;
}

// A file that cannot be opened gives the same empty array as an empty file. The readers return
// nothing for such data, so a missing picture fails at the caller's first QVERIFY.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::optional<BmpFile> loadBackground(const QString& name) {
    return readBmp8(readBytes(sourcePath("backgrounds/" + name)));
}

std::optional<IcoFile> loadIcon() {
    return readIco4(readBytes(sourcePath("icon/velmora-label-editor.ico")));
}

// RGB_MASK clears the alpha byte. The colours taken from the drawing rules then compare equal to
// the 0xRRGGBB values used here: 0xFFF7F3F0 becomes 0xF7F3F0.
QRgb toQRgb(QRgb colour) {
    return colour & RGB_MASK;
}

// Both ends of a span belong to the stripe, so a span from 52 to 56 covers five columns. The row
// plays no part, because the stripes run the full height.
bool inStripe(int x) {
    for (const ColumnSpan& stripe : stripeColumns) {
        if (x >= stripe.first && x <= stripe.last)
            return true;
    }
    return false;
}

// The tests are ordered by what lies on top: the speck wins over a stripe, a stripe over the
// field, and the bar takes what is left. The field runs are pixel counts from each edge. With 20
// on the left, columns 0 to 19 are field and 20 is bar; with 21 on the right, column 263 is the
// first field pixel, since 284 - 21 = 263.
QRgb ruleColour(int x, int y, QRgb bar) {
    if (x == speckX && y == speckY)
        return toQRgb(speckColour);
    if (inStripe(x))
        return toQRgb(stripeColour);
    const auto row = static_cast<std::size_t>(y);
    if (x < leftFieldRun[row] || x >= width - rightFieldRun[row])
        return toQRgb(fieldColour);
    return bar;
}

// Counts by colour rather than by palette index, so two entries of the same colour would be added
// together. backgroundPixelCounts() counts the indices separately for that reason.
std::map<QRgb, int> colourCounts(const BmpFile& bmp) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            ++counts[bmp.colour(x, y)];
    }
    return counts;
}

// Gives the first and last bar column of a row, both inclusive, or -1 and -1 if the row has no bar
// pixel. The stripes inside the bar do not matter, because gaps between the two ends are not
// looked at.
std::pair<int, int> barExtent(const BmpFile& bmp, int y, QRgb bar) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < width; ++x) {
        if (bmp.colour(x, y) == bar) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return {first, last};
}

void addBackgroundRows() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRgb>("bar");
    const std::array<QRgb, 6> bars{0x752219, 0x006187, 0x800780, 0x000780, 0x6F850A, 0x752219};
    // Names and bars are matched by index, so both lists must keep the same order and length.
    for (qsizetype i = 0; i < backgroundNames.size(); ++i)
        QTest::newRow(qPrintable(backgroundNames[i])) << backgroundNames[i] << bars[i];
}

void addResourceRows() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("opaquePixels");
    for (const QString& name : backgroundNames) {
        QTest::newRow(qPrintable(name))
            << "backgrounds/" + name << QSize(width, height) << pixelsPerBackground;
    }
    // The 525 is the number of opaque icon pixels. It is also the sum of the nine counts in
    // iconColourCounts_data(), and iconMaskAndSparePalette() finds it again in the mask. A
    // background has no transparency, so there the count is its full area.
    QTest::newRow("icon") << "icon/velmora-label-editor.ico" << QSize(32, 32) << 525;
}

} // namespace

class TestArtwork : public QObject {
    Q_OBJECT

private slots:
    // QTest runs the slot named like a test with _data added first, then the test once for each
    // row. Three tests share the same six rows this way.
    void backgroundLayout_data() { addBackgroundRows(); }
    void backgroundLayout();
    void backgroundFollowsRules_data() { addBackgroundRows(); }
    void backgroundFollowsRules();
    void backgroundPixelCounts_data() { addBackgroundRows(); }
    void backgroundPixelCounts();
    void backgroundsShareOnePalette();
    void backgroundsDifferOnlyInTheBar();
    void canvasStartsAsBackgroundZero();

    void iconLayout();
    void iconColourCounts_data();
    void iconColourCounts();
    void iconMaskAndSparePalette();

    void qtReadsCommittedFiles_data() { addResourceRows(); }
    void qtReadsCommittedFiles();
};

void TestArtwork::backgroundLayout() {
    QFETCH(QString, name);
    const auto bmp = loadBackground(name);
    QVERIFY(bmp);

    QCOMPARE(bmp->bytesOnDisk, 17550);
    QCOMPARE(bmp->magic, QByteArray("BM"));
    QCOMPARE(bmp->fileSize, 17550u);
    QCOMPARE(bmp->reserved, 0u);
    // The pixels start after the 14-byte file header, the 40-byte info header and 256 palette
    // entries of 4 bytes: 14 + 40 + 1024 = 1078.
    QCOMPARE(bmp->pixelOffset, 14u + 40u + 256u * 4u);
    QCOMPARE(bmp->pixelOffset, 1078u);

    const InfoHeader& info = bmp->info;
    QCOMPARE(info.size, 40u);
    QCOMPARE(info.width, width);
    QCOMPARE(info.height, height); // positive: bottom-up
    QCOMPARE(info.planes, 1);
    QCOMPARE(info.bitsPerPixel, 8);
    QCOMPARE(info.compression, 0u);
    // Bitmap rows are padded to a multiple of 4 bytes. At one byte a pixel, 284 needs no padding,
    // so the size is exactly 284 * 58 = 16472.
    QCOMPARE(info.imageSize, 16472u);
    QCOMPARE(info.xPixelsPerMetre, 3780);
    QCOMPARE(info.yPixelsPerMetre, 3780);
    // With 8 bits a pixel, zero here means the full table of 256 colours, which agrees with the
    // pixel offset checked above.
    QCOMPARE(info.coloursUsed, 0u);
    QCOMPARE(info.coloursImportant, 0u);

    QVERIFY(bmp->palette.reservedBytesZero);
    QCOMPARE(bmp->pixelOffset + info.imageSize, bmp->fileSize);
}

// Decoded by Qt rather than by our reader, so a row-order mistake shared by the generator and the
// reader still shows.
void TestArtwork::backgroundFollowsRules() {
    QFETCH(QString, name);
    QFETCH(QRgb, bar);
    const QImage image(sourcePath("backgrounds/" + name));
    QCOMPARE(image.size(), QSize(width, height));

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // pixel() returns the colour with its alpha byte set, which has to go before comparing
            // with ruleColour().
            const QRgb actual = image.pixel(x, y) & RGB_MASK;
            if (actual != ruleColour(x, y, bar)) {
                // QFAIL leaves the test, so one wrong pixel is reported, not thousands. The
                // colours are padded to six hexadecimal digits: 0x780 would show as #000780.
                QFAIL(qPrintable(QString("pixel (%1, %2) is #%3, expected #%4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(actual, 6, 16, QChar('0'))
                                     .arg(ruleColour(x, y, bar), 6, 16, QChar('0'))));
            }
        }
    }
}

void TestArtwork::backgroundPixelCounts() {
    QFETCH(QString, name);
    QFETCH(QRgb, bar);
    const auto bmp = loadBackground(name);
    QVERIFY(bmp);

    // The whole map is compared, so a single pixel of a fifth colour fails the test even if the
    // four expected counts were right.
    const std::map<QRgb, int> expected{
        {bar, barPixelsPerBackground}, {0x020101, 745}, {0xF7F3F0, 464}, {0x773643, 1}};
    QCOMPARE(colourCounts(*bmp), expected);

    // Four colours must come from four entries. A background that reached one colour through two
    // palette indices would pass the count by colour but not this one.
    const QSet<std::uint8_t> entriesUsed(bmp->indices.begin(), bmp->indices.end());
    QCOMPARE(entriesUsed.size(), 4);

    // On the top row the bar runs from column 20 to 262, on the bottom row from 21 to 261. The two
    // ends differ by one pixel on each side, so a picture stored upside down would fail here.
    QCOMPARE(barExtent(*bmp, 0, bar), std::make_pair(20, 262));
    QCOMPARE(barExtent(*bmp, height - 1, bar), std::make_pair(21, 261));

    for (int y = 0; y < height; ++y) {
        // Eight stripe columns over 58 rows give the 464 stripe pixels counted above.
        for (const int x : {52, 53, 54, 55, 56, 60, 61, 62})
            QVERIFY2(bmp->colour(x, y) == 0xF7F3F0,
                     qPrintable(QString("row %1 x %2").arg(y).arg(x)));
    }
}

void TestArtwork::backgroundsShareOnePalette() {
    const auto first = loadBackground(backgroundNames.front());
    QVERIFY(first);
    QCOMPARE(first->palette.colours.size(), 256u);
    // Each drawing colour must occur exactly once in the table, so that a colour stands for one
    // index. The bars of all the backgrounds are in it, since the table is shared.
    for (const QRgb colour : backgroundColours)
        QVERIFY2(std::ranges::count(first->palette.colours, colour) == 1,
                 qPrintable(QString::number(colour, 16)));

    for (const QString& name : backgroundNames) {
        const auto other = loadBackground(name);
        QVERIFY(other);
        QVERIFY2(other->palette == first->palette, qPrintable(name));
    }
}

void TestArtwork::backgroundsDifferOnlyInTheBar() {
    std::vector<BmpFile> backgrounds;
    // The sixth picture is left out on purpose: it equals the first, so that pair would have no
    // differing pixels and fail the count.
    for (qsizetype i = 0; i < 5; ++i) {
        auto bmp = loadBackground(backgroundNames[i]);
        QVERIFY(bmp);
        backgrounds.push_back(*bmp);
    }

    for (std::size_t a = 0; a < backgrounds.size(); ++a) {
        for (std::size_t b = a + 1; b < backgrounds.size(); ++b) {
            // The bar colours start at index 3 of the list, after field, stripe and speck, and
            // follow the order of the backgrounds.
            const QRgb barOfA = backgroundColours[3 + a];
            int differing = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    if (backgrounds[a].colour(x, y) == backgrounds[b].colour(x, y))
                        continue;
                    ++differing;
                    // Every differing pixel must be bar in the first picture, and their number
                    // must equal the whole bar. Together these say that all of the bar changes and
                    // nothing else does.
                    QCOMPARE(backgrounds[a].colour(x, y), barOfA);
                }
            }
            QCOMPARE(differing, barPixelsPerBackground);
        }
    }
}

void TestArtwork::canvasStartsAsBackgroundZero() {
    const auto canvas = loadBackground("canvas-initial.bmp");
    const auto background = loadBackground("background0.bmp");
    QVERIFY(canvas && background);
    QVERIFY(canvas->palette == background->palette);
    QVERIFY(canvas->indices == background->indices);
}

void TestArtwork::iconLayout() {
    const auto ico = loadIcon();
    QVERIFY(ico);

    QCOMPARE(ico->bytesOnDisk, 766);
    QCOMPARE(ico->reserved, 0);
    QCOMPARE(ico->type, 1); // icon, not cursor
    QCOMPARE(ico->imageCount, 1);

    const IconDirEntry& entry = ico->entry;
    QCOMPARE(entry.width, 32);
    QCOMPARE(entry.height, 32);
    QCOMPARE(entry.colourCount, 16);
    QCOMPARE(entry.reserved, 0);
    QCOMPARE(entry.planes, 1);
    QCOMPARE(entry.bitsPerPixel, 4);
    // The parts are the 40-byte header, 16 colours of 4 bytes, 32 colour rows of 16 bytes and 32
    // mask rows of 4 bytes: 40 + 64 + 512 + 128 = 744. The 22 bytes of directory in front bring
    // the file to 766.
    QCOMPARE(entry.bytesInResource, 40u + 64u + 512u + 128u);
    QCOMPARE(entry.bytesInResource, 744u);
    QCOMPARE(entry.imageOffset, 6u + 16u);
    QCOMPARE(entry.imageOffset + entry.bytesInResource, 766u);

    const InfoHeader& info = ico->info;
    QCOMPARE(info.size, 40u);
    QCOMPARE(info.width, 32);
    QCOMPARE(info.height, 64); // colour rows plus mask rows
    QCOMPARE(info.planes, 1);
    QCOMPARE(info.bitsPerPixel, 4);
    QCOMPARE(info.compression, 0u);
    QCOMPARE(ico->palette.colours.size(), 16u);
    QVERIFY(ico->palette.reservedBytesZero);
}

// The nine counts add up to 525, all the opaque pixels, so no tenth colour can be visible while
// every row passes.
void TestArtwork::iconColourCounts_data() {
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("count");
    QTest::newRow("black") << QRgb(0x000000) << 52;
    QTest::newRow("deep shadow") << QRgb(0x483858) << 46;
    QTest::newRow("shadow") << QRgb(0x687878) << 72;
    QTest::newRow("half-light") << QRgb(0xB0B0C0) << 45;
    QTest::newRow("band rim") << QRgb(0xA04818) << 39;
    QTest::newRow("lit silver") << QRgb(0xB0B0D0) << 144;
    QTest::newRow("orange") << QRgb(0xFFA018) << 56;
    QTest::newRow("gold") << QRgb(0xFFD018) << 53;
    QTest::newRow("yellow") << QRgb(0xFFF018) << 18;
}

void TestArtwork::iconColourCounts() {
    QFETCH(QRgb, colour);
    QFETCH(int, count);
    const auto ico = loadIcon();
    QVERIFY(ico);

    int opaqueOfColour = 0;
    // Transparent pixels are left out. They are stored as black, so counting them would swell the
    // row for black.
    for (std::size_t i = 0; i < ico->indices.size(); ++i)
        opaqueOfColour += ico->opaque[i] && ico->palette.colours[ico->indices[i]] == colour;
    QCOMPARE(opaqueOfColour, count);
}

void TestArtwork::iconMaskAndSparePalette() {
    const auto ico = loadIcon();
    QVERIFY(ico);

    QCOMPARE(std::ranges::count(ico->opaque, true), 525);
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        QVERIFY(!ico->opaque[ico->offset(x, y)]);

    QSet<std::uint8_t> used;
    for (std::size_t i = 0; i < ico->indices.size(); ++i) {
        used.insert(ico->indices[i]);
        // A transparent pixel must still be black in the colour data. Icon drawing commonly
        // combines that data with what is behind it, and another colour would show through.
        if (!ico->opaque[i])
            QCOMPARE(ico->palette.colours[ico->indices[i]], QRgb(0x000000));
    }
    int spare = 0;
    for (std::uint8_t index = 0; index < 16; ++index) {
        // An entry counts as used even if only transparent pixels refer to it. Nine of the sixteen
        // are used, and the seven left over must be black.
        if (used.contains(index))
            continue;
        ++spare;
        QCOMPARE(ico->palette.colours[index], QRgb(0x000000));
    }
    QCOMPARE(spare, 7);
}

// The program reads its pictures from the compiled-in resources, so they must be the committed
// files and readable by Qt's own image readers.
void TestArtwork::qtReadsCommittedFiles() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(int, opaquePixels);

    const QByteArray committed = readBytes(sourcePath(path));
    // readBytes() gives an empty array for a missing file, so without this check two missing files
    // would compare as equal.
    QVERIFY(!committed.isEmpty());
    QCOMPARE(readBytes(":/" + path), committed);

    const QImage image(":/" + path);
    QCOMPARE(image.size(), size);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) == 255;
    }
    QCOMPARE(opaque, opaquePixels);
}

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
