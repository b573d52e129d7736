#pragma once

#include <QString>

namespace platform {

// Starts the program at this path in a normal window, without waiting for it. The path names
// one program file: it never goes through a shell and is never split into arguments. An empty
// path, a missing file or a program that cannot be started is a Failure. On systems other than
// Windows "\" in the path is read as the folder separator.
void shell(const QString& path);

// The path as this system spells it: "\" becomes "/" where "/" is the separator.
QString nativePath(const QString& path);

} // namespace platform
