#include "platform/window/context_menu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

namespace platform {

ContextMenu::ContextMenu(QWidget* control, QMenu* menu)
    : QObject(control), control_(control), menu_(menu) {
    control->installEventFilter(this);
    control->window()->installEventFilter(this);
    // The system sends a context-menu event for the menu key only; Shift+F10 is the same key
    // where there is none on the keyboard.
    auto* shiftF10 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), control->window());
    shiftF10->setContext(Qt::WindowShortcut);
    connect(shiftF10, &QShortcut::activated, this, &ContextMenu::openFromKeyboard);
}

void ContextMenu::openFromKeyboard() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != control_->window()) {
        focus = control_->window();
    }
    const QPoint at = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent keys(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
    QApplication::sendEvent(focus, &keys);
}

// The mouse opens the menu on the control only; the keys, from wherever the keyboard is, reach
// the window once no control on the way has taken them.
bool ContextMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ContextMenu || menu_ == nullptr) {
        return false;
    }
    const auto* asked = static_cast<QContextMenuEvent*>(event);
    QPoint at;
    if (watched == control_ && asked->reason() == QContextMenuEvent::Mouse) {
        at = asked->globalPos();
    } else if (watched == control_->window() && asked->reason() == QContextMenuEvent::Keyboard) {
        at = control_->mapToGlobal(QPoint(0, control_->height()));
    } else {
        return false;
    }
    event->accept();
    menu_->popup(at);
    return true;
}

} // namespace platform
