#pragma once

namespace cli {

// On SIGTERM, SIGINT and SIGHUP the scratch files of the labels being written are removed, one
// line says so, and the signal is raised again with its default effect, so that a shell or
// make sees the program killed by it. SIGKILL cannot be caught: only where the filesystem
// writes unnamed files does it leave nothing. A signal ignored when the program started (nohup)
// stays ignored. Called once, after the translations are loaded: the line is made here, since
// a signal handler may not translate or allocate.
void removeScratchFilesOnStop();

} // namespace cli
