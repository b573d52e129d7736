#include "platform/draw/pictures.h"

#include "platform/base/atomic_file.h"
#include "platform/base/failure.h"
#include "platform/base/save_reason.h"
#include "platform/draw/bitmap.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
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
    throw Failure(
        Failure::PathAccess,
        QStringLiteral("ファイル「%1」に保存できませんでした。\n理由: %2").arg(path, reason));
}

// A name the system would cut short or change on its way to the file system would save under
// another name than the one the user chose.
std::optional<QString> unusableName(const QString& path) {
    if (path.contains(QChar(0))) {
        return QStringLiteral("ファイル名に NUL 文字（\\0）があります。ファイル名には使えない"
                              "文字です。取り除いてください。");
    }
    if (QFile::decodeName(QFile::encodeName(path)) != path) {
        return QStringLiteral("ファイル名に、このシステムの文字コードで書けない文字があります。"
                              "別の名前にしてください。");
    }
    return std::nullopt;
}

// Shown whole: a NUL would otherwise end the message where it stands.
QString shown(QString path) {
    return path.replace(QChar(0), QStringLiteral("\\0"));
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
        saveFailed(path, QStringLiteral("ファイル名が空です。名前を入れてください。"));
    }
    if (const std::optional<QString> problem = unusableName(path)) {
        saveFailed(shown(path), *problem);
    }
    const QFileInfo info(path);
    if (info.isDir()) {
        saveFailed(path,
                   QStringLiteral("同じ名前のフォルダーがあります。別の名前にしてください。"));
    }
    const QByteArray bytes = bitmapBytes(picture);
    if (bytes.isEmpty()) {
        saveFailed(path, QStringLiteral("画像をビットマップに変換できませんでした。"
                                        "メモリーが足りない可能性があります。"));
    }
    // A link is saved through: the file it names is replaced, and the link stays.
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    // What a killed save left beside the file goes with this one.
    removeKilledScratch(QFile::encodeName(QFileInfo(target).absolutePath()));
    // Flushed before the name appears: the editor's one file is worth the wait.
    int error = writeAtomically(QFile::encodeName(target), bytes, Existing::Replace, Flush::Now);
    if (const std::optional<NotAFile> node = notAFile(error); node && info.isSymLink()) {
        error = notAFileError({node->type, true}); // the user chose the link, not what it leads to
    }
    if (error != 0) {
        saveFailed(path, saveFailureReason(error, QFileInfo(target).absolutePath()));
    }
}

} // namespace platform
