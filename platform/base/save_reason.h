#pragma once

#include <QString>

namespace platform {

// Why a file could not be saved, from the system's error number: what happened and what to do,
// in Japanese, with the system's own words beside it. The folder is the one the file was to
// go into, named where the cause is there.
QString saveFailureReason(int error, const QString& folder);

} // namespace platform
