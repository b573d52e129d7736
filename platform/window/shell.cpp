/*
 * Converts a path to the system's spelling, checks that it names an executable file and starts
 * that file detached; both ways to fail throw a Failure quoting the path as it was passed.
 */
#include "platform/window/shell.h"

#include "platform/base/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace platform {

QString nativePath(const QString& path) {
#ifdef Q_OS_WIN
    return path;
#else
    QString native = path;
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return native;
#endif
}

void shell(const QString& path) {
    const QString program = nativePath(path);
    const QFileInfo file(program);
    // isFile() turns down a folder, which can carry the execute bit too.
    if (program.isEmpty() || !file.isFile() || !file.isExecutable()) {
        throw Failure(Failure::FileNotFound,
                      QStringLiteral("プログラム「%1」が見つかりません。").arg(path));
    }
    // An absolute path keeps the launch from searching PATH for a different program.
    if (!QProcess::startDetached(file.absoluteFilePath(), {}, QDir::currentPath())) {
        throw Failure(Failure::Launch,
                      QStringLiteral("プログラム「%1」を起動できませんでした。").arg(path));
    }
}

} // namespace platform
