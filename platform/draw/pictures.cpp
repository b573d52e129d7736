#include "pictures.h"

#include "bitmap.h"
#include "failure.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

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
    QImageReader reader(&buffer);
    QImage picture = reader.read();
    if (picture.isNull()) {
        throw Failure(Failure::FileNotFound,
                      QStringLiteral("画像「%1」を読み込めませんでした（%2）。")
                          .arg(path, reader.errorString()));
    }
    return picture;
}

namespace {

[[noreturn]] void saveFailed(const QString& path, const QString& reason) {
    throw Failure(Failure::PathAccess,
                  QStringLiteral("ファイル「%1」に保存できませんでした。\n理由: %2\n"
                                 "保存先のフォルダーと空き容量、書き込みの権限を確かめてください。")
                      .arg(path, reason));
}

// The system's own reason is terse and often not in Japanese; the common causes are named here
// so the user knows what to change, with the system's words kept beside them.
QString cannotCreate(const QString& path, const QString& systemReason) {
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.exists()) {
        return QStringLiteral("保存先のフォルダー「%1」がありません（%2）。")
            .arg(folder.filePath(), systemReason);
    }
    if (!folder.isDir()) {
        return QStringLiteral("「%1」はフォルダーではありません（%2）。")
            .arg(folder.filePath(), systemReason);
    }
    if (!folder.isWritable()) {
        return QStringLiteral("フォルダー「%1」に書き込む権限がありません（%2）。")
            .arg(folder.filePath(), systemReason);
    }
    return systemReason;
}

QString cannotWrite(const QString& systemReason) {
    return QStringLiteral("書き込みが途中で失敗しました。ディスクの空き容量が足りない可能性が"
                          "あります（%1）。")
        .arg(systemReason);
}

} // namespace

QByteArray pictureBytes(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture)) {
        return {};
    }
    return bytes;
}

QByteArray bitmapBytes(const QImage& picture) {
    return bitmap::encode(picture);
}

void savePicture(const QImage& picture, const QString& path) {
    if (path.isEmpty()) {
        saveFailed(path, QStringLiteral("ファイル名が空です。"));
    }
    if (QFileInfo(path).isDir()) {
        saveFailed(path, QStringLiteral("同じ名前のフォルダーがあります。"));
    }
    const QByteArray bytes = bitmapBytes(picture);
    if (bytes.isEmpty()) {
        saveFailed(path, QStringLiteral("画像をビットマップに変換できませんでした。"));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        saveFailed(path, cannotCreate(path, file.errorString()));
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        saveFailed(path, cannotWrite(reason));
    }
}

} // namespace platform
