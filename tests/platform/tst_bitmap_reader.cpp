// The program's own bitmap reader on the layouts other writers give: rows padded to four bytes,
// stored top-down, a short palette, longer headers, 32-bit pixels, pixels after a gap. Each
// file is made here from a known picture, so the reference is the picture, not the reader.
#include "platform/draw/bitmap.h"

#include <QTest>
#include <QtEndian>

#include <cstdint>

namespace {

struct Layout {
    int bits = 24;
    bool topDown = false;
    int headerSize = 40;
    bool bitFields = false; // 32 bits: the colour masks in the header, compression 3
    int coloursUsed = 0;    // 8 bits: 0 means all 256
    int gap = 0;            // bytes between the headers (and palette) and the pixels
};

} // namespace

Q_DECLARE_METATYPE(Layout)

namespace {

void put16(QByteArray& bytes, qsizetype at, std::uint16_t value) {
    qToLittleEndian(value, bytes.data() + at);
}
void put32(QByteArray& bytes, qsizetype at, std::uint32_t value) {
    qToLittleEndian(value, bytes.data() + at);
}

constexpr int dotsPerMetreX = 3780;
constexpr int dotsPerMetreY = 2835;

// Palette entry i of an 8-bit file.
QRgb paletteColour(int i) {
    return qRgb(i * 37 % 256, 255 - i, i * 11 % 256);
}

int indexAt(int x, int y) {
    return (x * 7 + y * 13) % 256;
}

QRgb directColour(int x, int y) {
    return qRgb(x * 29 % 256, y * 53 % 256, (x + y) * 17 % 256);
}

// The picture the file holds: each pixel as the layout stores it, and black for an index
// past the palette, as the usual readers show it.
QImage expectedPicture(QSize size, const Layout& layout) {
    QImage picture(size, QImage::Format_RGB32);
    const int entries = layout.coloursUsed == 0 ? 256 : layout.coloursUsed;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (layout.bits == 8) {
                const int index = indexAt(x, y);
                picture.setPixel(x, y, index < entries ? paletteColour(index) : qRgb(0, 0, 0));
            } else {
                picture.setPixel(x, y, directColour(x, y));
            }
        }
    }
    return picture;
}

QByteArray bitmapFile(QSize size, const Layout& layout) {
    const int entries = layout.bits == 8 ? (layout.coloursUsed == 0 ? 256 : layout.coloursUsed) : 0;
    const qsizetype stride = (qsizetype{size.width()} * layout.bits + 31) / 32 * 4;
    const qsizetype offset = 14 + layout.headerSize + 4 * entries + layout.gap;
    QByteArray bytes(offset + stride * size.height(), '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    put32(bytes, 10, static_cast<std::uint32_t>(offset));
    put32(bytes, 14, static_cast<std::uint32_t>(layout.headerSize));
    put32(bytes, 18, static_cast<std::uint32_t>(size.width()));
    put32(bytes, 22, static_cast<std::uint32_t>(layout.topDown ? -size.height() : size.height()));
    put16(bytes, 26, 1);
    put16(bytes, 28, static_cast<std::uint16_t>(layout.bits));
    put32(bytes, 30, layout.bitFields ? 3 : 0);
    put32(bytes, 34, static_cast<std::uint32_t>(stride * size.height()));
    put32(bytes, 38, dotsPerMetreX);
    put32(bytes, 42, dotsPerMetreY);
    put32(bytes, 46, static_cast<std::uint32_t>(layout.coloursUsed));
    if (layout.headerSize >= 56) {
        put32(bytes, 54, 0x00FF0000U);
        put32(bytes, 58, 0x0000FF00U);
        put32(bytes, 62, 0x000000FFU);
        put32(bytes, 66, 0xFF000000U);
    }
    for (int i = 0; i < entries; ++i) {
        const QRgb colour = paletteColour(i);
        const qsizetype at = 14 + layout.headerSize + 4 * i;
        bytes[at] = static_cast<char>(qBlue(colour));
        bytes[at + 1] = static_cast<char>(qGreen(colour));
        bytes[at + 2] = static_cast<char>(qRed(colour));
    }
    // The gap and the rows' padding hold bytes no reader should take for pixels.
    bytes.replace(offset - layout.gap, layout.gap, QByteArray(layout.gap, '\x5A'));
    for (int row = 0; row < size.height(); ++row) {
        const int y = layout.topDown ? row : size.height() - 1 - row;
        char* out = bytes.data() + offset + row * stride;
        std::fill(out, out + stride, '\xA5');
        for (int x = 0; x < size.width(); ++x) {
            if (layout.bits == 8) {
                out[x] = static_cast<char>(indexAt(x, y));
                continue;
            }
            const QRgb colour = directColour(x, y);
            char* pixel = out + qsizetype{x} * (layout.bits / 8);
            pixel[0] = static_cast<char>(qBlue(colour));
            pixel[1] = static_cast<char>(qGreen(colour));
            pixel[2] = static_cast<char>(qRed(colour));
            if (layout.bits == 32) {
                pixel[3] = '\x40'; // neither opaque nor clear: the picture is opaque anyway
            }
        }
    }
    return bytes;
}

} // namespace

class BitmapReaderTest : public QObject {
    Q_OBJECT

private slots:
    void readsThePixelsTheFileHolds_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Layout>("layout");
        // Widths whose rows need 3, 2, 1 and no bytes of padding.
        for (const int width : {1, 2, 3, 4, 5, 283}) {
            QTest::addRow("24 bits, %d wide", width) << QSize(width, 3) << Layout{};
            QTest::addRow("8 bits, %d wide", width) << QSize(width, 3) << Layout{.bits = 8};
        }
        QTest::newRow("24 bits, top-down") << QSize(5, 4) << Layout{.topDown = true};
        QTest::newRow("8 bits, top-down") << QSize(6, 4) << Layout{.bits = 8, .topDown = true};
        QTest::newRow("8 bits, five colours used, the other indices black")
            << QSize(7, 5) << Layout{.bits = 8, .coloursUsed = 5};
        QTest::newRow("8 bits, a 124-byte header before the palette")
            << QSize(5, 3) << Layout{.bits = 8, .headerSize = 124};
        QTest::newRow("24 bits, a 108-byte header") << QSize(3, 3) << Layout{.headerSize = 108};
        QTest::newRow("32 bits") << QSize(3, 3) << Layout{.bits = 32};
        QTest::newRow("32 bits, colour masks, top-down")
            << QSize(5, 3)
            << Layout{.bits = 32, .topDown = true, .headerSize = 108, .bitFields = true};
        QTest::newRow("24 bits, pixels after a gap") << QSize(3, 2) << Layout{.gap = 6};
        QTest::newRow("8 bits, pixels after a gap") << QSize(3, 2) << Layout{.bits = 8, .gap = 5};
    }
    void readsThePixelsTheFileHolds() {
        QFETCH(const QSize, size);
        QFETCH(const Layout, layout);
        const QByteArray bytes = bitmapFile(size, layout);
        const std::optional<QImage> read = platform::bitmap::decode(bytes);
        QVERIFY(read);
        QCOMPARE(read->format(), QImage::Format_RGB32);
        QCOMPARE(read->size(), size);
        const QImage expected = expectedPicture(size, layout);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                QVERIFY2(read->pixel(x, y) == expected.pixel(x, y),
                         qPrintable(QString("(%1, %2): %3, not %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(read->pixel(x, y), 8, 16)
                                        .arg(expected.pixel(x, y), 8, 16)));
            }
        }
        QCOMPARE(read->dotsPerMeterX(), dotsPerMetreX);
        QCOMPARE(read->dotsPerMeterY(), dotsPerMetreY);
    }

    // Masks in another order are another layout, which this reader does not know.
    void otherColourMasksAreRefused() {
        QByteArray bytes =
            bitmapFile(QSize(3, 3), {.bits = 32, .headerSize = 108, .bitFields = true});
        QVERIFY(platform::bitmap::decode(bytes));
        put32(bytes, 54, 0x000000FFU);
        put32(bytes, 62, 0x00FF0000U);
        QVERIFY(!platform::bitmap::decode(bytes));
    }
};

QTEST_APPLESS_MAIN(BitmapReaderTest)
#include "tst_bitmap_reader.moc"
