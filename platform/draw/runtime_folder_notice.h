#pragma once

#include <QtGlobal>

class QString;

namespace platform {

// Without XDG_RUNTIME_DIR (cron, ssh, root, CI) Qt says on every start that it falls back to a
// runtime folder of its own. Neither program keeps anything there, so the line tells the user
// nothing; it is the only message of Qt's that is dropped.
bool isRuntimeFolderNotice(QtMsgType type, const QString& message);

// Drops that notice; every other message goes on to the handler in place before. Called once,
// before the application object is made, which is when Qt says it. Nothing is exported: the
// programs a launcher starts see the environment as it was.
void dropRuntimeFolderNotice();

} // namespace platform
