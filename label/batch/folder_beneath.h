#pragma once

#include <QString>

#include <memory>
#include <variant>

namespace label::batch {

// A folder held open, so that what is written below it is found from it and not by a path
// that a link swapped in meanwhile could turn elsewhere.
class FolderHandle {
public:
    explicit FolderHandle(int fd) : fd_(fd) {}
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // The folder at the path, or nullptr when it cannot be opened.
    static std::shared_ptr<const FolderHandle> open(const QString& path);
    int fd() const { return fd_; }

private:
    int fd_;
};

// Opens the folder `relative` (clean, below `base`, "." for base itself) with one rule for
// links: one that stays inside `base` is followed, one that leads outside is refused (openat2
// with RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS). Where the kernel has no openat2, every link
// below `base` is refused, since where it leads cannot be told safely. Missing folders are
// made, each from its parent's descriptor, with the permissions the umask leaves.
//
// `shownBase` is how the messages name `base`. The answer is the folder, or what to say: a
// refused link is named, with where it leads.
std::variant<std::unique_ptr<FolderHandle>, QString>
openFolderBeneath(const FolderHandle& base, const QString& shownBase, const QString& relative);

} // namespace label::batch
