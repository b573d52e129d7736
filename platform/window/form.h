#pragma once

#include "runtime.h"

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
        this->show();
        this->raise();
        this->activateWindow();
    }

protected:
    virtual void Load() {}

private:
    bool loaded_ = false;
};

} // namespace platform
