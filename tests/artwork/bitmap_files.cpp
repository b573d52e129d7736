/*
 * Decodes 8-bit BMP and 4-bit ICO files byte by byte into headers, palette and one colour index
 * per pixel, independently of Qt's image readers. Both functions read the headers through a
 * bounds-checked reader, reject what does not fit the expected form, and then unpack rows stored
 * bottom-up. A file that is cut short or of another format gives nullopt.
 */
#include "tests/artwork/bitmap_files.h"

namespace {

// Running past the end gives 0 and clears ok_ for good, so callers can read a whole group of
// fields and check ok() once. It keeps a reference, so the data must outlive it.
class LittleEndianReader {
public:
    LittleEndianReader(const QByteArray& data, qsizetype position) : data_(data), pos_(position) {}

    std::uint8_t u8() {
        if (pos_ < 0 || pos_ >= data_.size()) {
            ok_ = false;
            return 0;
        }
        return static_cast<std::uint8_t>(data_[pos_++]);
    }
    std::uint16_t u16() {
        // The low byte is read in a statement of its own because the operands of | have no fixed
        // order of evaluation. Bytes 34 12 give 0x1234.
        const std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | (u8() << 8));
    }
    std::uint32_t u32() {
        const std::uint32_t low = u16();
        return low | (static_cast<std::uint32_t>(u16()) << 16);
    }
    std::int32_t s32() { return static_cast<std::int32_t>(u32()); }

    [[nodiscard]] qsizetype position() const { return pos_; }
    [[nodiscard]] bool ok() const { return ok_; }

private:
    const QByteArray& data_;
    qsizetype pos_;
    bool ok_ = true;
};

// The order of the reads is the layout of the 40-byte header, so the lines must not be rearranged.
InfoHeader readInfoHeader(LittleEndianReader& in) {
    InfoHeader h;
    h.size = in.u32();
    h.width = in.s32();
    h.height = in.s32();
    h.planes = in.u16();
    h.bitsPerPixel = in.u16();
    h.compression = in.u32();
    h.imageSize = in.u32();
    h.xPixelsPerMetre = in.s32();
    h.yPixelsPerMetre = in.s32();
    h.coloursUsed = in.u32();
    h.coloursImportant = in.u32();
    return h;
}

Palette readPalette(LittleEndianReader& in, int entries) {
    Palette palette;
    for (int i = 0; i < entries; ++i) {
        const int blue = in.u8();
        const int green = in.u8();
        const int red = in.u8();
        // The read stands left of && so that it happens for each entry; behind a false flag it
        // would be skipped and later colours would shift by a byte. One nonzero byte keeps the
        // flag false.
        palette.reservedBytesZero = in.u8() == 0 && palette.reservedBytesZero;
        palette.colours.push_back(static_cast<QRgb>(red << 16 | green << 8 | blue));
    }
    return palette;
}

// Bounds the sizes before they are used to allocate: 4096 by 4096 gives at most 16777216 pixels.
bool plausibleSize(std::int32_t width, std::int32_t height) {
    return width > 0 && height > 0 && width <= 4096 && height <= 4096;
}

} // namespace

std::optional<BmpFile> readBmp8(const QByteArray& data) {
    BmpFile bmp;
    bmp.bytesOnDisk = data.size();
    bmp.magic = data.left(2);
    LittleEndianReader in(data, 2);
    bmp.fileSize = in.u32();
    bmp.reserved = in.u32();
    bmp.pixelOffset = in.u32();
    bmp.info = readInfoHeader(in);
    bmp.palette = readPalette(in, 256);
    if (!in.ok() || bmp.info.bitsPerPixel != 8 || !plausibleSize(bmp.info.width, bmp.info.height))
        return std::nullopt;

    const int width = bmp.info.width;
    const int height = bmp.info.height;
    // Rows are padded to a multiple of four bytes: a width of 5 takes (5 + 3) / 4 * 4 = 8.
    const qsizetype stride = qsizetype{(width + 3) / 4} * 4;
    bmp.indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        // Stored bottom-up: the first row in the file is the picture's last.
        LittleEndianReader pixels(data, bmp.pixelOffset + row * stride);
        for (int x = 0; x < width; ++x)
            bmp.indices[static_cast<std::size_t>(height - 1 - row) * width + x] = pixels.u8();
        if (!pixels.ok())
            return std::nullopt;
    }
    return bmp;
}

std::optional<IcoFile> readIco4(const QByteArray& data) {
    IcoFile ico;
    ico.bytesOnDisk = data.size();
    LittleEndianReader in(data, 0);
    ico.reserved = in.u16();
    ico.type = in.u16();
    ico.imageCount = in.u16();
    ico.entry.width = in.u8();
    ico.entry.height = in.u8();
    ico.entry.colourCount = in.u8();
    ico.entry.reserved = in.u8();
    ico.entry.planes = in.u16();
    ico.entry.bitsPerPixel = in.u16();
    ico.entry.bytesInResource = in.u32();
    ico.entry.imageOffset = in.u32();

    // Only the first directory entry is decoded; its offset counts from the start of the file.
    LittleEndianReader image(data, ico.entry.imageOffset);
    ico.info = readInfoHeader(image);
    ico.palette = readPalette(image, 16);
    // The height in an icon's header covers the colour rows and the mask rows together, so a
    // 32-pixel icon states 64.
    if (!in.ok() || !image.ok() || ico.info.bitsPerPixel != 4 ||
        !plausibleSize(ico.info.width, ico.info.height) || ico.info.height != 2 * ico.info.width)
        return std::nullopt;

    ico.side = ico.info.width;
    const int side = ico.side;
    // Both strides round up to 32 bits. For side 16, colours take (64 + 31) / 32 * 4 = 8 bytes a
    // row and the mask (16 + 31) / 32 * 4 = 4.
    const qsizetype colourStride = qsizetype{(side * 4 + 31) / 32} * 4;
    const qsizetype maskStride = qsizetype{(side + 31) / 32} * 4;
    // The colour rows follow the palette directly, so this position is right only after
    // readPalette() has run.
    const qsizetype colourStart = image.position();
    const qsizetype maskStart = colourStart + colourStride * side;
    ico.indices.resize(static_cast<std::size_t>(side) * side);
    ico.opaque.resize(static_cast<std::size_t>(side) * side);
    for (int row = 0; row < side; ++row) {
        const int y = side - 1 - row; // bottom-up, colour rows and mask rows alike
        LittleEndianReader colours(data, colourStart + row * colourStride);
        LittleEndianReader mask(data, maskStart + row * maskStride);
        std::uint8_t colourByte = 0;
        std::uint8_t maskByte = 0;
        for (int x = 0; x < side; ++x) {
            if (x % 2 == 0)
                colourByte = colours.u8();
            if (x % 8 == 0)
                maskByte = mask.u8();
            // The high half is the left pixel: byte 0x3A gives index 3, then 10.
            ico.indices[ico.offset(x, y)] = (x % 2 == 0) ? colourByte >> 4 : colourByte & 0x0F;
            // A set mask bit means transparent, leftmost pixel in the highest bit: mask byte 0x80
            // hides only the first of its eight pixels.
            ico.opaque[ico.offset(x, y)] = (maskByte & (0x80 >> (x % 8))) == 0;
        }
        if (!colours.ok() || !mask.ok())
            return std::nullopt;
    }
    return ico;
}
