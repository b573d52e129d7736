// The baselines for start-up: a bare Qt window of the editor's size, shown at once, and with
// --text the same window holding one line of Japanese text in a label laid out by the window,
// so the window, as the editor's, has its text's faces found and its size worked out before it
// maps, and paints the line in its first frame.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setGeometry(187, 140, 659, 481);
    if (QCoreApplication::arguments().contains(QStringLiteral("--text"))) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(
            new QLabel(QStringLiteral("ラベルの番号と三行の文字を入力します"), &window));
    }
    window.show();
    return QApplication::exec();
}
