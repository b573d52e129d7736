#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace cli {

// Why a file that is there was not replaced.
QString alreadyThere(const QString& path);

// Puts the bytes under the path in one step: they are written to a scratch file beside it and
// renamed, so no reader ever sees part of a label under its name. Without `replace` a file
// that is there, or that appears meanwhile, is kept and the write fails. Nothing waits for the
// disk here; syncFolders makes a batch durable at its end. A failure is a platform::Failure
// naming the path.
void writeAtomically(const QByteArray& bytes, const QString& path, bool replace);

// Writes the bytes to standard output whole, or fails with a platform::Failure.
void writeToStandardOutput(const QByteArray& bytes);

// Flushes every filesystem holding one of the folders to disk, names and contents, once per
// filesystem. Returns one message per folder that could not be made durable.
std::vector<QString> syncFolders(const std::vector<QString>& folders);

} // namespace cli
