/*
 * Shows the canvas's image in a widget kept at the canvas's size: a new picture goes to the canvas
 * first, then refresh() adapts the size and schedules the repaint.
 */
#include "platform/window/picturebox.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace platform {

namespace {

QAccessibleInterface* pictureBoxInterface(const QString& className, QObject* object) {
    if (className == QLatin1String(PictureBox::staticMetaObject.className()) &&
        object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    }
    // Null tells Qt to try its other factories for this object.
    return nullptr;
}

} // namespace

void PictureBox::announceAsImages() {
    QAccessible::installFactory(pictureBoxInterface);
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // paintEvent() fills the whole rectangle, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setPicture(const QImage& picture) {
    canvas_.setPicture(picture);
    refresh();
}

void PictureBox::refresh() {
    if (size() != canvas_.size()) {
        resize(canvas_.size());
    }
    update();
}

void PictureBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.drawImage(QPoint(0, 0), canvas_.image());
}

} // namespace platform
