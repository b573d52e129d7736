#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a template file, read without waiting on a node that cannot answer: opened
// without blocking, checked to be a file, then read, and never more than a limit.
namespace label::stock {

// Whether a pipe is read as a file is: for a file the user names (`<(cat box.xml)`,
// /dev/stdin), not for one found in a folder.
enum class Pipes { Refused, Read };

struct FileBytes {
    QByteArray bytes;
    QString fault; // empty when the bytes were read, whole
};

// At most `most` bytes; a larger file is a fault, as is anything that is neither a file nor,
// where allowed, a pipe that something writes to.
FileBytes readFileBytes(const QString& path, qint64 most, Pipes pipes);

// What the node at `path` is when it is not a file (following links): "a named pipe (FIFO)",
// "a socket", ..., "a link that leads nowhere"; empty for a file.
QString notAFile(const QString& path);

} // namespace label::stock
