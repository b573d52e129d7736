#pragma once

#include <QString>

class QWidget;

namespace platform {

// A modal message with one OK button, no icon and the application's title.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void show(const QString& text, QWidget* parent) = 0;
};

class QtMessageBox final : public MessageBox {
public:
    void show(const QString& text, QWidget* parent) override;
};

} // namespace platform
