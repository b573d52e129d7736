/*
 * Converts twip rectangles to whole pixels, rounding position and size separately.
 */
#include "platform/draw/twips.h"

#include <cmath>

namespace platform::twips {

namespace {
// Nearest pixel: 22 twips give 1, 23 give 2.
int pixels(int twips) {
    return static_cast<int>(std::lround(toPixels(twips)));
}
} // namespace

QRect rect(int left, int top, int width, int height) {
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

} // namespace platform::twips
