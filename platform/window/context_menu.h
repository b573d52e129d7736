#pragma once

#include <QObject>
#include <QPointer>

class QMenu;
class QWidget;

namespace platform {

// A control's context menu, opened the ways a user opens one: the right mouse button on the
// control, and the menu key or Shift+F10 wherever the keyboard is in the control's window.
// The keys go to the control that has the keyboard first, so one with a menu of its own (a
// text box and its edit menu) keeps it; only what no control takes opens this menu, just below
// the control's bottom-left corner, so the menu leaves the control in sight. The hook belongs to
// the control and goes with it; a window has one, Shift+F10 being its window's shortcut.
class ContextMenu : public QObject {
    Q_OBJECT

public:
    ContextMenu(QWidget* control, QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The keys' own context-menu event, as the system sends one for the menu key, to the control
    // that has the keyboard.
    void openFromKeyboard();

    QWidget* control_;
    QPointer<QMenu> menu_;
};

} // namespace platform
