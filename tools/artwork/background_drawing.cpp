/*
 * Draws the label backgrounds as palette indices and builds the palette that gives those indices
 * their colours. Both functions use the same index constants, so a bar index chosen while drawing
 * finds its colour in the palette. A picture is painted in layers, later ones overwriting earlier
 * ones: bar, field ends, stripes, speck.
 */
#include "tools/artwork/background_drawing.h"

#include "label/render/background_shape.h"

#include <stdexcept>

namespace velmora::artwork {

namespace {

constexpr std::uint8_t fieldIndex = 0;
constexpr std::uint8_t stripeIndex = 1;
constexpr std::uint8_t speckIndex = 2;
// Bar colours take this index and those after it, so it must stay the highest of these constants.
constexpr std::uint8_t firstBarIndex = 3;

namespace shape = label::background;

Rgb rgbOf(QRgb colour) {
    return {static_cast<std::uint8_t>(qRed(colour)), static_cast<std::uint8_t>(qGreen(colour)),
            static_cast<std::uint8_t>(qBlue(colour))};
}

void paintRun(IndexedImage& image, int y, int firstX, int count, std::uint8_t index) {
    for (int x = firstX; x < firstX + count; ++x)
        image.set(x, y, index);
}

} // namespace

Palette256 backgroundPalette() {
    Palette256 palette{}; // entries nobody uses stay black
    palette[fieldIndex] = rgbOf(shape::fieldColour);
    palette[stripeIndex] = rgbOf(shape::stripeColour);
    palette[speckIndex] = rgbOf(shape::speckColour);
    for (std::size_t i = 0; i < shape::barColours.size(); ++i)
        palette[firstBarIndex + i] = rgbOf(shape::barColours[i]);
    return palette;
}

IndexedImage drawBackground(std::size_t barColour) {
    using namespace shape;
    if (barColour >= barColours.size())
        throw std::out_of_range("no such bar colour");

    // The canvas starts out all bar; barColour 2 fills it with index 5.
    IndexedImage image(width, height, static_cast<std::uint8_t>(firstBarIndex + barColour));
    for (int y = 0; y < height; ++y) {
        const int right = rightFieldRun[static_cast<std::size_t>(y)];
        paintRun(image, y, 0, leftFieldRun[static_cast<std::size_t>(y)], fieldIndex);
        // A run of 21 starts at width - 21 and ends on the last column; a run of 0 paints nothing.
        paintRun(image, y, width - right, right, fieldIndex);
        for (const ColumnSpan& stripe : stripeColumns)
            paintRun(image, y, stripe.first, stripe.last - stripe.first + 1, stripeIndex);
    }
    image.set(speckX, speckY, speckIndex);
    return image;
}

} // namespace velmora::artwork
