#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

// Gives the keyboard back to a window when a window opened from it goes away. A window manager
// would do this; without one the X server drops the focus to the root window and no control
// takes keys any more. Activating the window again restores the control that had the focus in
// it.
void returnFocusTo(QWidget* window);

// For a modal dialog: the window of the given widget takes the focus back when the scope ends.
class FocusReturn {
public:
    explicit FocusReturn(QWidget* widget)
        : window_(widget == nullptr ? nullptr : widget->window()) {}
    ~FocusReturn() { returnFocusTo(window_); }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> window_;
};

} // namespace platform
