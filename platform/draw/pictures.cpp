/*
 * Turns picture files into QImage and QImage into encoded bytes or a bitmap file. Loading reads
 * the whole file first, so both decoders work on the same bytes. The encoders answer a failure
 * with an empty array, which savePicture checks before it returns the bytes to saveFile.
 */
#include "platform/draw/pictures.h"

#include "platform/base/failure.h"
#include "platform/base/saved_file.h"
#include "platform/draw/bitmap.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <optional>

namespace platform {

// Bitmaps, the built-in pictures among them, are read here without the toolkit's image
// plugins, whose discovery alone costs a short run more than decoding; any other kind still
// goes through the toolkit.
QImage loadPicture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Failure(Failure::FileNotFound,
                      QStringLiteral("画像「%1」を読み込めませんでした（%2）。")
                          .arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    if (std::optional<QImage> picture = bitmap::decode(bytes)) {
        return *std::move(picture);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    // QImageReader opens the buffer itself and, with no file name given, finds the format from the
    // content.
    QImageReader reader(&buffer);
    QImage picture = reader.read();
    if (picture.isNull()) {
        // Undecodable content gets the same Failure kind as a file that cannot be opened; only the
        // reason in the text differs.
        throw Failure(Failure::FileNotFound,
                      QStringLiteral("画像「%1」を読み込めませんでした（%2）。")
                          .arg(path, reader.errorString()));
    }
    return picture;
}

QByteArray pictureBytes(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A failed write may leave part of a picture in the array, so an empty one is returned
    // instead.
    if (!writer.write(picture)) {
        return {};
    }
    return bytes;
}

QByteArray bitmapBytes(const QImage& picture) {
    return bitmap::encode(picture);
}

void savePicture(const QImage& picture, const QString& path) {
    saveFile(path, [&picture, &path] {
        QByteArray bytes = bitmapBytes(picture);
        // Without this check, a null picture would pass on empty content.
        if (bytes.isEmpty()) {
            saveFailed(path, QStringLiteral("画像をビットマップに変換できませんでした。"
                                            "メモリーが足りない可能性があります。"));
        }
        return bytes;
    });
}

} // namespace platform
