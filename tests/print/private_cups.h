#pragma once

// The private print server that with_private_cups.sh runs for a suite: its queues, their
// administration and the files their backends write, one a job.

#include <QDir>
#include <QList>
#include <QProcess>
#include <QStringList>

namespace private_cups {

inline QString environment(const char* name) {
    return qEnvironmentVariable(name);
}

// The server's three queues; each backend writes into a folder of its own, so a job's folder
// tells which queue printed it.
enum class Queue {
    Default, // raw, the server's default
    Second,  // raw, reached only by its name
    Letter,  // filtering, on a PPD whose default paper is Letter
};

struct QueueSetting {
    const char* name;
    const char* device;
    const char* out;
    const char* ppd; // nullptr: a raw queue
};

inline QueueSetting settingOf(Queue queue) {
    switch (queue) {
    case Queue::Second:
        return {"VELMORA_CUPS_SECOND_QUEUE", "VELMORA_CUPS_SECOND_DEVICE",
                "VELMORA_CUPS_SECOND_OUT", nullptr};
    case Queue::Letter:
        return {"VELMORA_CUPS_LETTER_QUEUE", "VELMORA_CUPS_LETTER_DEVICE",
                "VELMORA_CUPS_LETTER_OUT", "VELMORA_CUPS_LETTER_PPD"};
    case Queue::Default:
        break;
    }
    return {"VELMORA_CUPS_QUEUE", "VELMORA_CUPS_DEVICE", "VELMORA_CUPS_OUT", nullptr};
}

inline const QList<Queue>& everyQueue() {
    static const QList<Queue> queues{Queue::Default, Queue::Second, Queue::Letter};
    return queues;
}

inline QString queueName(Queue queue = Queue::Default) {
    return environment(settingOf(queue).name);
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

// The command that adds a queue back as the harness made it (not as the default).
inline QStringList addQueue(Queue queue) {
    const QueueSetting setting = settingOf(queue);
    QStringList command{"lpadmin", "-p", environment(setting.name),
                        "-E",      "-v", environment(setting.device)};
    if (setting.ppd != nullptr) {
        command << "-P" << environment(setting.ppd);
    }
    return command;
}

inline QStringList removeQueue(Queue queue) {
    return {"lpadmin", "-x", queueName(queue)};
}

// A server without any queue, and the harness's three queues back with their default.
inline QList<QStringList> removeEveryQueue() {
    QList<QStringList> commands;
    for (const Queue queue : everyQueue()) {
        commands.append(removeQueue(queue));
    }
    return commands;
}

inline QList<QStringList> addEveryQueue() {
    QList<QStringList> commands;
    for (const Queue queue : everyQueue()) {
        commands.append(addQueue(queue));
    }
    commands.append({"lpadmin", "-d", queueName()});
    return commands;
}

// The jobs a queue's backend has written whole, in the order of their numbers.
inline QStringList jobFiles(Queue queue = Queue::Default) {
    const QDir out(environment(settingOf(queue).out));
    QStringList files;
    for (const QString& name : out.entryList({"job-*.bin"}, QDir::Files, QDir::Name)) {
        files.append(out.filePath(name));
    }
    return files;
}

inline void removeJobFiles() {
    for (const Queue queue : everyQueue()) {
        QDir out(environment(settingOf(queue).out));
        for (const QString& name : out.entryList(QDir::Files)) {
            out.remove(name);
        }
    }
}

} // namespace private_cups
