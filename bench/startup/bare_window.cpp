// The baselines for start-up: a bare Qt window of the editor's size, shown at once, and with
// --text the same window holding one line of text, which costs the font set-up any window
// with text pays.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setGeometry(187, 140, 659, 481);
    if (QCoreApplication::arguments().contains(QStringLiteral("--text"))) {
        (new QLabel(QStringLiteral("Velmora"), &window))->move(10, 10);
    }
    window.show();
    return QApplication::exec();
}
