#pragma once

#include <QString>

namespace platform {

// The directory entry of a file asked for with no attributes: the file's name when a regular
// file that is neither hidden nor a system file exists at the path, else the empty text. A
// folder counts as missing. On systems other than Windows "\" separates folders and a name
// starting with a dot is hidden.
QString dir(const QString& path);

} // namespace platform
