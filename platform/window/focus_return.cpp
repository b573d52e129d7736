/*
 * Reactivates a window unless it is gone, hidden or minimized.
 */
#include "platform/window/focus_return.h"

namespace platform {

void returnFocusTo(QWidget* window) {
    if (window != nullptr && window->isVisible() && !window->isMinimized()) {
        window->activateWindow();
    }
}

} // namespace platform
