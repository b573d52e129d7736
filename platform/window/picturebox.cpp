#include "picturebox.h"

#include <QPainter>

namespace platform {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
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
