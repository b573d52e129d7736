#pragma once

struct xcb_connection_t;

namespace editor {

// Waits until the display server has handled every request the toolkit had sent it: a window
// painted just before is then on the screen. On X11 that is one round trip on the toolkit's own
// connection, which any thread may make (the connection is thread-safe); on another platform,
// nothing to wait for.
class DisplayRoundTrip {
public:
    // Made once the application object exists.
    DisplayRoundTrip();

    void wait() const;

private:
    xcb_connection_t* connection_ = nullptr;
};

} // namespace editor
