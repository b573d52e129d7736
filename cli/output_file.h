#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace cli {

// Why a file that is there was not replaced.
QString alreadyThere(const QString& path);

// Puts the bytes under the path in one step, so no reader ever sees part of a label under its
// name: they are written into an unnamed file in the target's folder where the filesystem has
// them, else into a scratch file under a fresh random name created exclusively, so nothing
// planted at any name (a link, a FIFO) is followed or written through; either way the scratch
// name's length does not depend on the target's, and no scratch file is left on failure.
// Without `replace` a file that is there, or that appears meanwhile, is kept and the write
// fails. Nothing waits for the disk here; syncFolders makes a batch durable at its end. A
// failure is a platform::Failure naming the path.
void writeAtomically(const QByteArray& bytes, const QString& path, bool replace);

// Flushes every filesystem holding one of the folders to disk, names and contents, once per
// filesystem. Returns one message per folder that could not be made durable.
std::vector<QString> syncFolders(const std::vector<QString>& folders);

} // namespace cli
