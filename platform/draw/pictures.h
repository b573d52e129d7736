#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

// Loads a built-in or stored picture; a picture that cannot be read is a Failure.
QImage loadPicture(const QString& path);

// The picture as a Windows bitmap (24 bits per pixel for the canvas's images), exactly the
// bytes savePicture writes. Empty for a null picture.
QByteArray bitmapBytes(const QImage& picture);

// The picture encoded in one of the toolkit's image formats ("PNG", "BMP", …); empty when it
// cannot be encoded.
QByteArray pictureBytes(const QImage& picture, const char* format);

// Writes the picture as a Windows bitmap at exactly this path: no extension is added or
// required. The file is replaced only once the whole bitmap is written, so a failed save
// leaves an existing file as it was. A failure names the path and the reason.
void savePicture(const QImage& picture, const QString& path);

} // namespace platform
