#include "background_drawing.h"

#include "background_rules.h"

#include <stdexcept>

namespace velmora::artwork {

namespace {

constexpr std::uint8_t fieldIndex = 0;
constexpr std::uint8_t stripeIndex = 1;
constexpr std::uint8_t speckIndex = 2;
constexpr std::uint8_t firstBarIndex = 3;

void paintRun(IndexedImage& image, int y, int firstX, int count, std::uint8_t index) {
    for (int x = firstX; x < firstX + count; ++x)
        image.set(x, y, index);
}

} // namespace

Palette256 backgroundPalette() {
    Palette256 palette{}; // entries nobody uses stay black
    palette[fieldIndex] = fieldColour;
    palette[stripeIndex] = stripeColour;
    palette[speckIndex] = speckColour;
    for (std::size_t i = 0; i < barColours.size(); ++i)
        palette[firstBarIndex + i] = barColours[i];
    return palette;
}

IndexedImage drawBackground(std::size_t barColour) {
    if (barColour >= barColours.size())
        throw std::out_of_range("no such bar colour");

    IndexedImage image(backgroundWidth, backgroundHeight,
                       static_cast<std::uint8_t>(firstBarIndex + barColour));
    for (int y = 0; y < backgroundHeight; ++y) {
        const int right = rightFieldRun[static_cast<std::size_t>(y)];
        paintRun(image, y, 0, leftFieldRun[static_cast<std::size_t>(y)], fieldIndex);
        paintRun(image, y, backgroundWidth - right, right, fieldIndex);
        for (const ColumnSpan& stripe : stripeColumns)
            paintRun(image, y, stripe.first, stripe.last - stripe.first + 1, stripeIndex);
    }
    image.set(speckX, speckY, speckIndex);
    return image;
}

} // namespace velmora::artwork
