#pragma once

#include <QImage>

namespace platform {

// Puts a picture on the clipboard as an image of exactly its pixels, offered in the image types
// the toolkit writes (PNG and BMP among them, both lossless) for whatever program the user
// pastes it into. The clipboard holds it while the program runs, or until something else is
// copied.
void copyPicture(const QImage& picture);

} // namespace platform
