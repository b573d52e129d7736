#include "messagebox.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace platform {

void QtMessageBox::show(const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

} // namespace platform
