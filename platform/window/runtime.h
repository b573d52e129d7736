#pragma once

#include "platform/window/commondialog.h"
#include "platform/window/messagebox.h"

#include "platform/registry/registry.h"

#include <QApplication>

#include <exception>
#include <functional>
#include <memory>

namespace platform {

class Printer;

// The application object: the Japanese user interface, the font substitutions the label and
// the windows rely on, the services windows reach for dialogs and devices, and what happens to
// a failure that no handler traps.
class Runtime : public QApplication {
    Q_OBJECT

public:
    Runtime(int& argc, char** argv);
    ~Runtime() override;

    static Runtime& instance();

    // The face that answers for "LCARS": a real one when installed, else the substitute.
    static QString labelFontFamily();

    MessageBox& messageBox() { return *messageBox_; }
    void setMessageBox(std::unique_ptr<MessageBox> box) { messageBox_ = std::move(box); }

    SaveDialog& saveDialog() { return *saveDialog_; }
    void setSaveDialog(std::unique_ptr<SaveDialog> dialog) { saveDialog_ = std::move(dialog); }

    // The registry the program reads; on systems other than Windows a stand-in. Opened on first
    // use: choosing the stand-in's hive searches PATH, which start-up has no need of.
    registry::Registry& registry();
    void setRegistry(std::unique_ptr<registry::Registry> registry) {
        registry_ = std::move(registry);
    }

    // The printer the program hands in (the editor's prints through the print module, loaded
    // when first used); tests put a recording one in its place. Until one is handed in,
    // printing fails with a message.
    // What the printer has to tell of a document it sent is shown in a message box.
    Printer& printer() { return *telling_; }
    void setPrinter(std::unique_ptr<Printer> printer);

    // Ends the program at once: the event loop stops and no further event reaches any window.
    static void end();

    // A failure that meets no handler: the user is told what failed and the program goes on
    // with its windows and the label as they were.
    void reportUnhandled(const std::exception_ptr& failure, QWidget* window);

private:
    std::unique_ptr<MessageBox> messageBox_;
    std::unique_ptr<SaveDialog> saveDialog_;
    std::unique_ptr<Printer> printer_;
    std::unique_ptr<Printer> telling_;
    std::unique_ptr<registry::Registry> registry_;
};

// Wraps an event handler so that a failure escaping it is reported instead of unwinding
// through the toolkit's event loop.
template <class Window> auto handler(Window* window, void (Window::*method)()) {
    return [window, method] {
        try {
            (window->*method)();
        } catch (...) {
            Runtime::instance().reportUnhandled(std::current_exception(), window);
        }
    };
}

} // namespace platform
