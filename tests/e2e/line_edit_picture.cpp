// Shows the main window with the whole font configuration from the start, puts a text into one
// of its line edits and writes what that line edit shows, with the keyboard on 更新, for the
// end-to-end checks to compare a screenshot of the real program with. Prints the line edit's
// place in the client area: line_edit_picture OUT.png LINE_EDIT TEXT
#include "label/form/form1.h"
#include "platform/window/runtime.h"

#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

int main(int argc, char** argv) {
    platform::Runtime runtime(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fputs("usage: line_edit_picture OUT.png LINE_EDIT TEXT\n", stderr);
        return 2;
    }
    label::Form1 form;
    form.Show();
    auto* box = form.findChild<QLineEdit*>(args[2]);
    auto* update = form.findChild<QPushButton*>(QStringLiteral("Command1"));
    if (box == nullptr || update == nullptr) {
        std::fputs("line_edit_picture: no such line edit\n", stderr);
        return 2;
    }
    box->setText(args[3]);
    update->setFocus();
    QCoreApplication::processEvents();
    const QPoint place = box->mapTo(form.centralWidget(), QPoint(0, 0));
    std::printf("%d %d %d %d\n", place.x(), place.y(), box->width(), box->height());
    return box->grab().save(args[1]) ? 0 : 1;
}
