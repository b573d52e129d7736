// The baseline for start-up: a bare Qt window of the editor's size, shown at once.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setGeometry(187, 140, 659, 481);
    window.show();
    return QApplication::exec();
}
