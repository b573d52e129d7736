#pragma once

#include <QString>

namespace platform {

// Where the print module is installed beside the running program: the editor and the renderer
// sit in one folder, in the build tree as when installed, so both find it at the same place.
QString installedPrintModulePath();

// The module's entry point of that name, or null with the reason in `reason`. A library that
// loads but lacks the entry point (not our module, or another version of its interface) is
// closed again at once, so the right one can take its place before the next try; a module
// whose entry point was found is never closed, since what it made lives on in the caller.
void* printModuleEntry(const QString& path, const char* symbol, QString& reason);

} // namespace platform
