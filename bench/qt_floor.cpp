// The toolkit's own floor for one label a process: what velmora-label starts before it draws
// anything, a QGuiApplication on the same platform plugin, ended at once.
#include <QGuiApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
    }
    const QGuiApplication app(argc, argv);
    return 0;
}
