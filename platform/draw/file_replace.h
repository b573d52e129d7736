#pragma once

#include <QByteArray>

namespace platform {

// Puts the bytes under the file name in one step: they are written and flushed to disk in a
// scratch file beside it, under a fresh random name that nothing planted can stand in for and
// whose length does not depend on the target's, then renamed over it. A file that is there
// keeps its permissions, and one the user may not write is not replaced. On failure nothing is
// left behind, the old file is as it was, and the answer is the system's error number; 0 when
// the file was saved.
int replaceFile(const QByteArray& target, const QByteArray& bytes);

// Writes all of the bytes, going on after a signal or a short write. The answer is the
// system's error number, or 0.
int writeAll(int fd, const QByteArray& bytes);

} // namespace platform
