#include "app/display_round_trip.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace editor {

DisplayRoundTrip::DisplayRoundTrip() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 != nullptr) {
        connection_ = x11->connection();
    }
}

void DisplayRoundTrip::wait() const {
    if (connection_ == nullptr) {
        return;
    }
    // Asking for the reply sends whatever the toolkit still holds; the answer comes once the
    // server has handled all of it. A connection that has failed answers nothing: no wait.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

} // namespace editor
