/*
 * Both public calls differ only in the icon they hand to one helper, which builds the box and
 * blocks in its own event loop until the user answers.
 */
#include "platform/window/messagebox.h"

#include "platform/window/focus_return.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace platform {

namespace {

void showModal(QMessageBox::Icon icon, const QString& text, QWidget* parent) {
    // Declared before the box, so its destructor runs after the box is gone.
    const FocusReturn focusReturn(parent);
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

} // namespace

void QtMessageBox::show(const QString& text, QWidget* parent) {
    showModal(QMessageBox::NoIcon, text, parent);
}

void QtMessageBox::showWarning(const QString& text, QWidget* parent) {
    showModal(QMessageBox::Warning, text, parent);
}

} // namespace platform
