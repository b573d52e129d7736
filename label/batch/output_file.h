#pragma once

#include "platform/base/atomic_file.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

#include <sys/types.h>

namespace label::batch {

// Why a file that is there was not replaced.
QString alreadyThere(const QString& path);

// Why the file could not be saved, with what the error number means and what to do about it.
QString saveFailure(const QString& path, int error);

// When a label's contents go to the disk.
using Flush = platform::Flush;

// Puts the bytes under the path in one step through a platform::AtomicFile, so no reader ever
// sees part of a label under its name and no scratch file is left on failure. Without
// `replace` a file that is there, or that appears meanwhile, is kept and the write fails. A
// failure is a platform::Failure naming the path.
void writeAtomically(const QByteArray& bytes, const QString& path, bool replace,
                     Flush flush = Flush::Batched);

// The same for the file `name` in the folder open at `folder`; `path` is how messages name it.
void writeAtomically(const QByteArray& bytes, int folder, const QString& name, const QString& path,
                     bool replace, Flush flush);

// Writes the bytes to standard output whole, or fails with a platform::Failure.
void writeToStandardOutput(const QByteArray& bytes);

// Makes what was written into the folders durable, names and contents. Each folder is opened
// when it is added, before its labels are written, because a filesystem reports a failed
// background write only to descriptors opened before it happened; for a flush of the whole
// filesystem one descriptor a filesystem is kept, however many folders a batch writes to.
class FolderSync {
public:
    enum class Scope {
        // One flush per filesystem: cheaper than one per file for a batch of many files.
        Filesystem,
        // Only the folders' entries, for files that were written with Flush::Now.
        Folder,
    };
    explicit FolderSync(Scope scope);
    // Folders added and counted as written to.
    FolderSync(const std::vector<QString>& folders, Scope scope);
    ~FolderSync();
    FolderSync(const FolderSync&) = delete;
    FolderSync& operator=(const FolderSync&) = delete;

    // Before the first label goes into the folder; the number is the folder's for wrote(). The
    // scratch files killed runs left in the folder are removed then
    // (platform::removeKilledScratch()).
    std::size_t add(const QString& folder);
    // A label went into the folder: finish() makes it durable or names it.
    void wrote(std::size_t folder);

    // Waits for the disk. One message per folder written to that could not be made durable.
    std::vector<QString> finish();

private:
    struct Folder {
        QString path;
        int fd = -1;
        int openError = 0;
        dev_t device = 0;
        bool written = false;
    };
    Scope scope_;
    std::vector<Folder> folders_;
    std::map<dev_t, int> opened_; // a descriptor from before the labels, by filesystem
};

// FolderSync over the filesystems of folders already written to.
std::vector<QString> syncFolders(const std::vector<QString>& folders);

} // namespace label::batch
