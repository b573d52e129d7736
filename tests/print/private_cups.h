#pragma once

// The private print server that with_private_cups.sh runs for a suite: its administration and
// the files its backend writes, one a job.

#include <QDir>
#include <QProcess>
#include <QStringList>

namespace private_cups {

inline QString environment(const char* name) {
    return qEnvironmentVariable(name);
}

// Server administration between cases; a failure here is a broken harness, not a result.
inline void admin(const QStringList& command) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qFatal("%s failed: %s", qPrintable(command.join(' ')),
               qPrintable(QString::fromLocal8Bit(process.readAll())));
    }
}

// The jobs the backend has written whole, in the order of their numbers.
inline QStringList jobFiles() {
    const QDir out(environment("VELMORA_CUPS_OUT"));
    QStringList files;
    for (const QString& name : out.entryList({"job-*.bin"}, QDir::Files, QDir::Name)) {
        files.append(out.filePath(name));
    }
    return files;
}

inline void removeJobFiles() {
    QDir out(environment("VELMORA_CUPS_OUT"));
    for (const QString& name : out.entryList(QDir::Files)) {
        out.remove(name);
    }
}

} // namespace private_cups
