#pragma once

#include "platform/window/focus_return.h"
#include "platform/window/runtime.h"

#include <QPointer>

namespace platform {

// A window built from its design whose Load runs once, before it is first shown. Show() keeps
// the classic forms semantics: modeless and without owner, and on an open window it only brings
// the window to the front.
template <class Widget> class Form : public Widget {
public:
    using Widget::Widget;

    void Show() {
        if (!loaded_) {
            loaded_ = true;
            try {
                Load();
            } catch (...) {
                Runtime::instance().reportUnhandled(std::current_exception(), this);
            }
        }
        if (QWidget* active = QApplication::activeWindow(); active != this) {
            opener_ = active;
        }
        this->show();
        this->raise();
        this->activateWindow();
    }

    // The window that was active when this one was shown takes the focus back when this one
    // goes while it has the focus. By the time a hide event arrives the toolkit has already
    // forgotten which window was active, so this is done around the hide itself.
    void setVisible(bool visible) override {
        const bool hadFocus = !visible && QApplication::activeWindow() == this;
        Widget::setVisible(visible);
        if (hadFocus) {
            returnFocusTo(opener_);
        }
    }

protected:
    virtual void Load() {}

private:
    bool loaded_ = false;
    QPointer<QWidget> opener_;
};

} // namespace platform
