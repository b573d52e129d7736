#pragma once

#include <QString>

namespace editor {

// Makes current, before the application object exists, a font configuration that holds only the
// faces the main window shows at start: its captions in the user interface's font, the label's
// faces and the faces of its texts as they start, so that the toolkit lists a handful of faces
// instead of every one installed. A real "LCARS" still wins and a change to the installed fonts
// counts on the next start (platform/draw/private_font_config.h). Whatever the window shows
// later gets the whole configuration back once the window is up (system_fonts_when_idle.h).
void useOnlyTheWindowsFaces();

// What the main window shows before anything is typed: its title, menu and captions, every
// printable ASCII character and the label's start texts.
QString windowStartText();

} // namespace editor
