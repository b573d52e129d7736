#pragma once

#include <thread>

namespace editor {

// Makes the window's own font configuration (window_faces.h) on a thread of its own while the
// application object connects to the display, which needs no fonts: the two together take the
// longer of them instead of their sum. Construct before the application object and call
// waitUntilMade() before anything lays out text; the toolkit first asks fontconfig for fonts
// then, and would otherwise list every face installed.
class FacesWhileStarting {
public:
    FacesWhileStarting();
    ~FacesWhileStarting();
    FacesWhileStarting(const FacesWhileStarting&) = delete;
    FacesWhileStarting& operator=(const FacesWhileStarting&) = delete;

    void waitUntilMade();

private:
    std::thread maker_;
};

} // namespace editor
