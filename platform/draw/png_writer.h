#pragma once

#include <QByteArray>
#include <QImage>

// Portable Network Graphics written directly, tuned for labels: flat colours with antialiased
// text compress best unfiltered with a fast deflate (png_deflate.h), which writes smaller files
// in a fraction of the time of the toolkit's writer with its defaults.
namespace platform::png {

// The picture in 8-bit RGB (RGBA when it has an alpha channel) with its resolution; the same
// pixels as the toolkit's writer gives. Empty for a null picture or when compression fails.
QByteArray encode(const QImage& picture);

} // namespace platform::png
