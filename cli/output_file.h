#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace cli {

// Why a file that is there was not replaced.
QString alreadyThere(const QString& path);

// When a label's contents go to the disk.
enum class Flush {
    // The disk starts writing at once and nothing waits for it: a FolderSync over the
    // filesystem makes the whole batch durable at its end.
    Batched,
    // On the disk before the name appears: only the folder's entry is left to sync.
    Now,
};

// Puts the bytes under the path in one step: they are written to a scratch file beside it and
// renamed, so no reader ever sees part of a label under its name. Without `replace` a file
// that is there, or that appears meanwhile, is kept and the write fails. A failure is a
// platform::Failure naming the path.
void writeAtomically(const QByteArray& bytes, const QString& path, bool replace,
                     Flush flush = Flush::Batched);

// Writes the bytes to standard output whole, or fails with a platform::Failure.
void writeToStandardOutput(const QByteArray& bytes);

// Makes what was written into the folders durable, names and contents. Each folder is opened
// when the sync is set up, before its labels are written, because a filesystem reports a
// failed background write only to descriptors opened before it happened.
class FolderSync {
public:
    enum class Scope {
        // One flush per filesystem: cheaper than one per file for a batch of many files.
        Filesystem,
        // Only the folders' entries, for files that were written with Flush::Now.
        Folder,
    };
    FolderSync(const std::vector<QString>& folders, Scope scope);
    ~FolderSync();
    FolderSync(const FolderSync&) = delete;
    FolderSync& operator=(const FolderSync&) = delete;

    // Waits for the disk. One message per folder that could not be made durable.
    std::vector<QString> finish();

private:
    struct Folder {
        QString path;
        int fd = -1;
        int openError = 0;
    };
    Scope scope_;
    std::vector<Folder> folders_;
};

// FolderSync over the filesystems of folders already written to.
std::vector<QString> syncFolders(const std::vector<QString>& folders);

} // namespace cli
