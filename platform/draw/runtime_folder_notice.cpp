#include "runtime_folder_notice.h"

#include <QString>

namespace platform {

namespace {

// The handler the notice filter passes everything else on to; set once, at start-up.
QtMessageHandler passedOn = nullptr;

void dropNoticeOnly(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!isRuntimeFolderNotice(type, message) && passedOn != nullptr) {
        passedOn(type, context, message);
    }
}

} // namespace

bool isRuntimeFolderNotice(QtMsgType type, const QString& message) {
    return type == QtWarningMsg &&
           message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to ");
}

void dropRuntimeFolderNotice() {
    const QtMessageHandler before = qInstallMessageHandler(dropNoticeOnly);
    if (before != dropNoticeOnly) {
        passedOn = before;
    }
}

} // namespace platform
