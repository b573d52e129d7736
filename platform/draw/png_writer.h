#pragma once

#include <QByteArray>
#include <QImage>

// Portable Network Graphics straight through libpng, tuned for labels: flat colours with
// antialiased text compress best unfiltered at deflate's fastest level, which writes smaller
// files in a third of the time of the toolkit's writer with its defaults.
namespace platform::png {

// The picture in 8-bit RGB (RGBA when it has an alpha channel) with its resolution; the same
// pixels as the toolkit's writer gives. Empty for a null picture or when libpng fails.
QByteArray encode(const QImage& picture);

} // namespace platform::png
