#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace velmora_test {

// What a program run from a test said and how it ended.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// How a test starts a program: in which language its messages come (empty: the test's own
// environment), and how long it may take before the test gives up on it as hung.
struct RunSettings {
    QString lang;
    int timeoutMs = 300'000;
};

// Runs `program` in `folder` with its standard input closed, and waits for it. A program that
// hangs or crashes ends the test run: what it would have written can prove nothing.
inline Run runProgram(const QString& program, const QStringList& arguments, const QString& folder,
                      const RunSettings& settings = {}) {
    QProcess process;
    process.setWorkingDirectory(folder);
    if (!settings.lang.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert(QStringLiteral("LANG"), settings.lang);
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(settings.timeoutMs) ||
        process.exitStatus() != QProcess::NormalExit) {
        qFatal("%s did not finish: %s", qPrintable(program), qPrintable(process.errorString()));
    }
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace velmora_test
