#pragma once

#include "platform/draw/canvas.h"

#include <QWidget>

namespace platform {

// A borderless picture box that sizes itself to its picture and shows its canvas's persistent
// image, so what it shows survives being covered or minimised.
class PictureBox : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return canvas_.picture(); }
    const QImage& image() const { return canvas_.image(); }

    // Drawing goes straight to the canvas; call refresh() once a drawing is complete.
    Canvas& canvas() { return canvas_; }
    const Canvas& canvas() const { return canvas_; }
    void refresh();

    // Lets screen readers present every picture box as an image; called once by the run time.
    static void announceAsImages();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Canvas canvas_;
};

} // namespace platform
