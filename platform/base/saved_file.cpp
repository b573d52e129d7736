#include "platform/base/saved_file.h"

#include "platform/base/atomic_file.h"
#include "platform/base/failure.h"
#include "platform/base/save_reason.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace platform {

namespace {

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

void saveFailed(const QString& path, const QString& reason) {
    throw Failure(
        Failure::PathAccess,
        QStringLiteral("ファイル「%1」に保存できませんでした。\n理由: %2").arg(path, reason));
}

void saveFile(const QString& path, const std::function<QByteArray()>& make) {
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
    const QByteArray bytes = make();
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
