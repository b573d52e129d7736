/*
 * Renders the masked icon into PNG files through QImage. Both public functions first convert the
 * drawing to a native-size image, then resize it and hand it to savePng, which creates the folder.
 * The theme sizes go through scaled, which picks the filter or refuses the size; the preview
 * multiplies the native size directly.
 */
#include "tools/artwork/png_icons.h"

#include <QImage>
#include <QString>

#include <array>
#include <stdexcept>
#include <string>

namespace velmora::artwork {

namespace {

QImage toQImage(const MaskedImage& icon, const Palette16& palette) {
    // This format holds straight alpha, so a hidden pixel keeps its palette colour with alpha 0.
    QImage image(icon.colours.width, icon.colours.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgb colour = palette[icon.colours.at(x, y)];
            const int alpha = icon.isOpaque(x, y) ? 255 : 0;
            image.setPixel(x, y, qRgba(colour.red, colour.green, colour.blue, alpha));
        }
    }
    return image;
}

// Pixel art stays crisp when every pixel becomes a whole square of pixels; only shrinking needs
// filtering.
QImage scaled(const QImage& image, int size) {
    // With the 32-pixel drawing, only size 16 takes this path. Each output pixel there blends
    // several source pixels.
    if (size < image.width())
        return image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Size 48 from a 32-pixel drawing would make some pixels one wide and others two, so it
    // throws; 64 passes and doubles each pixel. Width alone is tested and the target is square, so
    // the drawing should be square too.
    if (size % image.width() != 0)
        throw std::invalid_argument("icon size " + std::to_string(size) +
                                    " is not a whole multiple of the drawing");
    return image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void savePng(const QImage& image, const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    // QImage reports failure by returning false, which is turned into an exception so that the
    // caller can't miss it.
    if (!image.save(QString::fromStdString(path.string()), "PNG"))
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

void writeHicolorPngs(const std::filesystem::path& iconDir, const MaskedImage& icon,
                      const Palette16& palette) {
    constexpr std::array sizes{16, 32, 64, 128, 256};
    // Every size is scaled from this one image, not from the previous result, so no blur from
    // shrinking carries over.
    const QImage native = toQImage(icon, palette);
    for (const int size : sizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        savePng(scaled(native, size),
                iconDir / "hicolor" / folder / "apps" / "velmora-label-editor.png");
    }
}

void writeEnlargedPng(const std::filesystem::path& path, const MaskedImage& icon,
                      const Palette16& palette, int factor) {
    const QImage native = toQImage(icon, palette);
    savePng(native.scaled(native.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation),
            path);
}

} // namespace velmora::artwork
