#include "app/faces_while_starting.h"

#include "app/window_faces.h"

#include <QThread>

#include <clocale>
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
    // The application object sets the user's locale while the maker parses numbers in the font
    // rules; set here first, that call only sets again what is already set.
    std::setlocale(LC_ALL, "");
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
