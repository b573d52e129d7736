#include "app/system_fonts_when_idle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <fontconfig/fontconfig.h>

#include <utility>

namespace editor {

namespace {

Q_LOGGING_CATEGORY(fontsLog, "velmora.fonts", QtWarningMsg)

int faceCount(FcConfig* config) {
    const FcFontSet* faces = FcConfigGetFonts(config, FcSetSystem);
    return faces == nullptr ? 0 : faces->nfont;
}

// A font file the toolkit can be handed: the first face of `config`.
QString anyFaceFile(FcConfig* config) {
    const FcFontSet* faces = FcConfigGetFonts(config, FcSetSystem);
    FcChar8* file = nullptr;
    if (faces == nullptr || faces->nfont == 0 ||
        FcPatternGetString(faces->fonts[0], FC_FILE, 0, &file) != FcResultMatch) {
        return {};
    }
    return QFile::decodeName(reinterpret_cast<const char*>(file));
}

// The toolkit lists the faces of the configuration in force once, and again only when its
// application fonts change: adding one and taking it away again is the public way to have it
// list them afresh. Listing them now spares the next keystroke the wait.
void relistFaces(const QString& file) {
    const int added = QFontDatabase::addApplicationFont(file);
    if (added >= 0) {
        QFontDatabase::removeApplicationFont(added);
    }
    static_cast<void>(QFontDatabase::families());
}

// A text laid out before keeps the faces it was shaped with until it is laid out again: one typed
// in the moment before the faces were back would keep its missing-glyph boxes.
void layOutTextsAgain() {
    for (QWidget* widget : QApplication::allWidgets()) {
        QEvent changed(QEvent::FontChange);
        QCoreApplication::sendEvent(widget, &changed);
    }
}

} // namespace

SystemFontsWhenIdle::SystemFontsWhenIdle() = default;

SystemFontsWhenIdle::~SystemFontsWhenIdle() {
    if (loader_) {
        loader_->wait();
    }
    if (loaded_ != nullptr) {
        FcConfigDestroy(loaded_);
    }
}

void SystemFontsWhenIdle::start(QWidget* window) {
    sinceStart_.start();
    QWindow* shown = window->windowHandle();
    if (shown == nullptr || shown->isExposed()) {
        QTimer::singleShot(0, this, &SystemFontsWhenIdle::load);
        return;
    }
    shown->installEventFilter(this);
}

bool SystemFontsWhenIdle::eventFilter(QObject* watched, QEvent* event) {
    auto* shown = qobject_cast<QWindow*>(watched);
    if (event->type() == QEvent::Expose && shown != nullptr && shown->isExposed()) {
        shown->removeEventFilter(this);
        // After the first frame, which this expose asks for.
        QTimer::singleShot(0, this, &SystemFontsWhenIdle::load);
    }
    return false;
}

void SystemFontsWhenIdle::load() {
    loader_.reset(QThread::create([this] { loaded_ = FcInitLoadConfigAndFonts(); }));
    connect(loader_.get(), &QThread::finished, this, &SystemFontsWhenIdle::useLoaded);
    loader_->start(QThread::LowPriority);
}

void SystemFontsWhenIdle::useLoaded() {
    FcConfig* system = std::exchange(loaded_, nullptr);
    if (system == nullptr) {
        return;
    }
    FcConfig* current = FcConfigGetCurrent();
    if (faceCount(system) == faceCount(current)) {
        FcConfigDestroy(system);
        return;
    }
    QElapsedTimer stall;
    stall.start();
    const QString file = anyFaceFile(current);
    const bool made = FcConfigSetCurrent(system) == FcTrue;
    // The configuration in force holds a reference of its own.
    FcConfigDestroy(system);
    if (!made) {
        return;
    }
    relistFaces(file);
    layOutTextsAgain();
    qCDebug(fontsLog,
            "the system's %d faces in use %.1f ms after the window was shown, the main thread held "
            "%.1f ms",
            faceCount(FcConfigGetCurrent()), static_cast<double>(sinceStart_.nsecsElapsed()) / 1e6,
            static_cast<double>(stall.nsecsElapsed()) / 1e6);
}

} // namespace editor
