#pragma once

#include <QByteArray>

#include <optional>
#include <sys/types.h>

namespace platform {

// Something other than a file or a folder under a name: a FIFO, a socket, a device. The writer
// neither replaces it nor writes into it, and answers with its error number (notAFileError()),
// which lies above every error number of the system and keeps what the node is for the message.
struct NotAFile {
    mode_t type = 0;   // S_IFIFO, S_IFSOCK, S_IFCHR or S_IFBLK
    bool link = false; // the name is a symbolic link to it
};
int notAFileError(NotAFile node);
// What the error number says, when it is one of notAFileError()'s.
std::optional<NotAFile> notAFile(int error);

// What holds the name in the folder (AT_FDCWD for a path), a link followed: 0 when nothing
// does, EEXIST for a file or a link that leads nowhere, EISDIR for a folder, else
// notAFileError().
int nameTakenBy(int folder, const QByteArray& name);

// When the contents go to the disk.
enum class Flush {
    // The disk starts writing at once and nothing waits for it: a flush of the whole
    // filesystem at the end of a batch makes every file durable.
    Batched,
    // On the disk before the name appears: only the folder's entry is left to sync.
    Now,
};

// What happens to a file that is already under the name.
enum class Existing {
    // It is kept and the write fails with EEXIST, also when it appears while the file is
    // written.
    Keep,
    // It is replaced; it keeps its permissions, and one the user may not write is not replaced.
    // Only a file is, or a link to one (the link itself is): a folder, a FIFO, a socket or a
    // device, or a link to one, is left as it is and the write fails.
    Replace,
};

// A file that appears under its name whole or not at all, so no reader ever sees part of it.
// It is written into an unnamed file in the target's folder where the filesystem has them
// (O_TMPFILE), so that a killed process leaves nothing behind; elsewhere into a scratch
// file `.velmora-<16 hex digits>.part` beside the target, under a fresh random name created
// exclusively, so nothing planted at any name (a link, a FIFO) is followed or written through,
// and whose length does not depend on the target's. A finished unnamed file that replaces one
// is given such a name for the instant before the rename (linking cannot replace a name), so
// a process killed in that instant leaves it: while a scratch file has a name, its writer
// holds a lock on it, and removeKilledScratch() removes those that no one holds. Every step is
// taken relative to the folder's descriptor, never by a path, so a folder swapped for a link
// meanwhile cannot take the file elsewhere.
//
// Errors are the system's error numbers, 0 for success. Once one step has failed, the later
// ones fail with the same number and nothing is left behind.
//
// A writer that streams through a QIODevice (QPdfWriter, say) opens a QFile on descriptor()
// with QFileDevice::DontCloseHandle, flushes and closes that QFile, then calls commit().
class AtomicFile {
public:
    // Starts the file `name` (one component, no slash) in the folder open at `folder` (any
    // descriptor of it, O_PATH will do; the file keeps its own copy).
    AtomicFile(int folder, const QByteArray& name, Existing existing);
    // Abandons the file unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // 0 while the file can be written; else why it cannot.
    int error() const { return error_; }
    // The scratch file, open for writing, for writers that want a descriptor of their own
    // (for example a PDF stream); -1 after a failure. It stays the file's: do not close it.
    int descriptor() const { return fd_; }
    // Appends the bytes, going on after a signal or a short write.
    int write(const QByteArray& bytes);
    // Puts the finished file under its name. EEXIST when the name was taken and kept.
    int commit(Flush flush);
    // Leaves nothing behind; the file under the name, if any, is as it was.
    void abandon();

private:
    bool fail(int error);
    int linkUnnamedAt(const char* name) const;
    int nameScratch();
    int moveScratchToName();

    void holdLock();

    int folder_ = -1; // our own copy of the caller's descriptor
    QByteArray name_;
    Existing existing_;
    int fd_ = -1;
    int held_ = -1; // the scratch file's lock, kept past fd_'s close until its name is gone
    bool unnamed_ = false;
    int slot_ = -1;      // in the list of scratch names removed on a fatal signal
    QByteArray scratch_; // the scratch file's name in the folder, while it has one
    int error_ = 0;
};

// The whole of the bytes as one AtomicFile.
int writeAtomically(int folder, const QByteArray& name, const QByteArray& bytes, Existing existing,
                    Flush flush);
// The same for a path: the folder is the path's own, opened once at the start.
int writeAtomically(const QByteArray& path, const QByteArray& bytes, Existing existing,
                    Flush flush);

// Writes all of the bytes, going on after a signal or a short write. The answer is the
// system's error number, or 0.
int writeAll(int fd, const QByteArray& bytes);

// Removes from the folder the scratch files that killed runs left: those in this writer's
// form, the user's own, unchanged for a minute and locked by no process, so that a
// scratch file being written (here, in another run, on another host of a network folder) is
// never taken. Once for a folder, before the first file of a run goes into it.
void removeKilledScratch(int folder);
// The same for the folder at the path; nothing when it is not there.
void removeKilledScratch(const QByteArray& folderPath);

// Removes the scratch files that have a name at this moment. Async-signal-safe, for a handler
// of a fatal signal: an unnamed file needs no removal, the system drops it with the process.
void removeScratchFiles() noexcept;

} // namespace platform
