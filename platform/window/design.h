#pragma once

#include "platform/draw/twips.h"

#include <QString>
#include <QWidget>

#include <utility>

namespace platform {

namespace twips {

// Places a widget by its design rectangle, relative to its container.
inline void place(QWidget& widget, int left, int top, int width, int height) {
    widget.setGeometry(rect(left, top, width, height));
}

} // namespace twips

// Builds one control of a window's design: named, inside its container, at its place in twips.
// Constructor arguments before the parent (a caption, a colour) come in args.
template <class Control, class... Args>
Control* designControl(QWidget* container, const QString& name, int left, int top, int width,
                       int height, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)..., container);
    control->setObjectName(name);
    twips::place(*control, left, top, width, height);
    return control;
}

} // namespace platform
