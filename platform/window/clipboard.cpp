/*
 * Sets the global clipboard, not the mouse selection; needs a live QGuiApplication.
 */
#include "platform/window/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

void copyPicture(const QImage& picture) {
    QGuiApplication::clipboard()->setImage(picture, QClipboard::Clipboard);
}

} // namespace platform
