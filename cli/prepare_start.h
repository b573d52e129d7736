#pragma once

namespace cli {

// What the renderer sets up before the toolkit starts. A run that makes one label from the
// command line gets a font configuration holding only the faces its texts need, so its start
// does not grow with the fonts installed; a batch, whose texts are not known yet, and the runs
// that draw nothing keep the system's. Without a platform chosen by the user it takes the
// lightest one that draws on images.
void prepareStart(int argc, char** argv);

} // namespace cli
