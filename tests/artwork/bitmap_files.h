#pragma once

// A deliberately separate reader for the picture formats the generator writes, so the tests do not
// take the writer's word for its own layout.

#include <QByteArray>
#include <QRgb>

#include <cstdint>
#include <optional>
#include <vector>

struct InfoHeader {
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::int32_t xPixelsPerMetre = 0;
    std::int32_t yPixelsPerMetre = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t coloursImportant = 0;
};

// Colours as 0xRRGGBB with no alpha, so they compare equal to plain hex literals.
struct Palette {
    std::vector<QRgb> colours;
    bool reservedBytesZero = true;

    friend bool operator==(const Palette&, const Palette&) = default;
};

// Pixels are held top row first.
struct BmpFile {
    qsizetype bytesOnDisk = 0;
    QByteArray magic;
    std::uint32_t fileSize = 0;
    std::uint32_t reserved = 0;
    std::uint32_t pixelOffset = 0;
    InfoHeader info;
    Palette palette;
    std::vector<std::uint8_t> indices;

    [[nodiscard]] std::uint8_t index(int x, int y) const {
        return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(info.width) +
                       static_cast<std::size_t>(x)];
    }
    [[nodiscard]] QRgb colour(int x, int y) const { return palette.colours[index(x, y)]; }
};

struct IconDirEntry {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint8_t colourCount = 0;
    std::uint8_t reserved = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t bytesInResource = 0;
    std::uint32_t imageOffset = 0;
};

// Reads a one-image, 4-bit icon file; pixels top row first.
struct IcoFile {
    qsizetype bytesOnDisk = 0;
    std::uint16_t reserved = 0;
    std::uint16_t type = 0;
    std::uint16_t imageCount = 0;
    IconDirEntry entry;
    InfoHeader info;
    Palette palette;
    int side = 0;
    std::vector<std::uint8_t> indices;
    std::vector<bool> opaque;

    [[nodiscard]] std::size_t offset(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
               static_cast<std::size_t>(x);
    }
};

// Both return nothing if the data ends before the layout its headers describe.
[[nodiscard]] std::optional<BmpFile> readBmp8(const QByteArray& data);
[[nodiscard]] std::optional<IcoFile> readIco4(const QByteArray& data);
