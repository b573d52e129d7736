#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace platform::fonts {

// Makes current a font configuration that holds only the faces `text` needs for `requests` (see
// faceFilesFor), under the rules of the system's configuration, so that the toolkit's font
// database lists a handful of faces instead of every one installed. Which faces those are is
// kept under $XDG_CACHE_HOME/velmora-label, keyed on the configuration's files and the font and
// cache folders, so an installed font or a changed configuration takes effect on the next run;
// without a writable cache the faces are found afresh every run. Call before the application
// object exists; when anything fails the system's configuration stays in force.
void useOnlyFacesFor(const std::vector<QStringList>& requests, const QString& text);

} // namespace platform::fonts
