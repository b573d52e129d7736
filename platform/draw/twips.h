#pragma once

#include <QRect>

// Window designs and drawing coordinates are in twips (1/1440 inch). At the 96 dpi the
// designs assume, a pixel is exactly 15 twips, and font sizes in points map to pixels at 96 dpi.
namespace platform::twips {

inline constexpr int perPixel = 15;
inline constexpr double designDpi = 96.0;

constexpr double toPixels(double twips) {
    return twips / perPixel;
}
constexpr double fromPixels(double pixels) {
    return pixels * perPixel;
}
constexpr double pointsToPixels(double points) {
    return points * designDpi / 72.0;
}

// A design rectangle in twips as a widget rectangle in pixels.
QRect rect(int left, int top, int width, int height);

} // namespace platform::twips
