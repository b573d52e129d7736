#include "app/faces_while_starting.h"

#include "app/window_faces.h"

#include <QThread>

#include <system_error>

namespace editor {

namespace {

void makeTheWindowsFaces() noexcept {
    try {
        useOnlyTheWindowsFaces();
    } catch (...) { // NOLINT(bugprone-empty-catch)
        // The system's configuration stays in force: the same window, shown a little later.
    }
}

} // namespace

FacesWhileStarting::FacesWhileStarting() {
    // The toolkit takes the first thread that asks it which thread it is for the main thread;
    // the maker's file handling asks too, so this thread asks first.
    static_cast<void>(QThread::currentThread());
    try {
        maker_ = std::thread(makeTheWindowsFaces);
    } catch (const std::system_error&) {
        makeTheWindowsFaces();
    }
}

FacesWhileStarting::~FacesWhileStarting() {
    waitUntilMade();
}

void FacesWhileStarting::waitUntilMade() {
    if (maker_.joinable()) {
        maker_.join();
    }
}

} // namespace editor
