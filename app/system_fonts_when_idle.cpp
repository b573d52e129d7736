#include "app/system_fonts_when_idle.h"

#include "app/display_round_trip.h"
#include "app/main_thread_waits.h"
#include "app/window_faces.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>

namespace editor {

namespace {

Q_LOGGING_CATEGORY(fontsLog, "velmora.fonts", QtWarningMsg)

// Each step of laying the texts out again ends once it has taken this long: with the widget that
// takes longest (its faces found afresh) a step stays well under a keystroke's notice.
constexpr qint64 stepNs = 2'000'000;
constexpr int watchedMs = 1000;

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

// The toolkit lists the faces under its database's lock, which a font looked up on the main thread
// waits for; a configuration's first listing takes longer than the next (about 12 against 10 ms
// with two thousand faces: the pages of its cache files and the list's memory are found the first
// time). So the faces are listed once before, with the properties the toolkit asks for.
void listFacesAhead() {
    static constexpr std::array properties{FC_FAMILY,  FC_STYLE,      FC_WEIGHT,    FC_SLANT,
                                           FC_SPACING, FC_FILE,       FC_INDEX,     FC_LANG,
                                           FC_CHARSET, FC_FOUNDRY,    FC_SCALABLE,  FC_PIXEL_SIZE,
                                           FC_WIDTH,   FC_FAMILYLANG, FC_CAPABILITY};
    FcObjectSet* asked = FcObjectSetCreate();
    FcPattern* any = FcPatternCreate();
    if (asked != nullptr && any != nullptr) {
        for (const char* property : properties) {
            FcObjectSetAdd(asked, property);
        }
        FcPatternAddBool(any, FC_VARIABLE, FcFalse);
        if (FcFontSet* faces = FcFontList(nullptr, any, asked); faces != nullptr) {
            FcFontSetDestroy(faces);
        }
    }
    if (any != nullptr) {
        FcPatternDestroy(any);
    }
    if (asked != nullptr) {
        FcObjectSetDestroy(asked);
    }
}

// The fallbacks of a font, sorted from every face, are the dearest part of finding its faces;
// the toolkit's database keeps them for every thread. Laying the window's text out in each of
// its fonts here looks them up as the main thread will.
void lookUpFallbacks(const QList<QFont>& fonts, const QString& text) {
    for (const QFont& font : fonts) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        static_cast<void>(layout.createLine());
        layout.endLayout();
    }
}

// On the loader's thread. False when the configuration in force already holds every face, or
// the system's cannot be had.
bool useTheSystemsFaces(const QList<QFont>& fonts) {
    FcConfig* system = FcInitLoadConfigAndFonts();
    if (system == nullptr) {
        return false;
    }
    FcConfig* current = FcConfigGetCurrent();
    if (faceCount(system) == faceCount(current)) {
        FcConfigDestroy(system);
        return false;
    }
    const QString file = anyFaceFile(current);
    const bool made = FcConfigSetCurrent(system) == FcTrue;
    // The configuration in force holds a reference of its own.
    FcConfigDestroy(system);
    if (!made) {
        return false;
    }
    listFacesAhead();
    relistFaces(file);
    lookUpFallbacks(fonts, windowStartText());
    return true;
}

// A font of its own for the loader, asking for the faces `font` asks for. A copy would share the
// toolkit's record of the faces found for the font, which belongs to the thread that uses it (and
// some setters keep sharing it); a fresh font gets a record of its own at its first setting.
QFont ownCopy(const QFont& font) {
    QFont copy;
    copy.setFamilies(font.families());
    copy.setStyle(font.style());
    copy.setWeight(font.weight());
    copy.setStretch(font.stretch());
    copy.setStyleHint(font.styleHint(), font.styleStrategy());
    if (font.pixelSize() > 0) {
        copy.setPixelSize(font.pixelSize());
    } else {
        copy.setPointSizeF(font.pointSizeF());
    }
    return copy;
}

QList<QFont> windowFonts() {
    QList<QFont> fonts;
    for (const QWidget* widget : QApplication::allWidgets()) {
        if (!fonts.contains(widget->font())) {
            fonts.push_back(widget->font());
        }
    }
    std::transform(fonts.begin(), fonts.end(), fonts.begin(), ownCopy);
    return fonts;
}

} // namespace

SystemFontsWhenIdle::SystemFontsWhenIdle() = default;

SystemFontsWhenIdle::~SystemFontsWhenIdle() {
    if (loader_) {
        loader_->wait();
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
    if (fontsLog().isDebugEnabled()) {
        (new MainThreadWaits(this))->watch(watchedMs);
    }
    fonts_ = windowFonts();
    // The first frame is sent but may still wait for the display server: a loader beside it
    // on the same processor would delay the frame on the screen by as much as it takes.
    const DisplayRoundTrip frameShown;
    loader_.reset(QThread::create([this, frameShown] {
        frameShown.wait();
        switched_ = useTheSystemsFaces(fonts_);
    }));
    connect(loader_.get(), &QThread::finished, this, &SystemFontsWhenIdle::useLoaded);
    loader_->start(QThread::LowPriority);
}

void SystemFontsWhenIdle::useLoaded() {
    fonts_.clear();
    if (!switched_) {
        return;
    }
    QElapsedTimer step;
    step.start();
    // This thread's faces for its fonts were found in the start-up configuration: dropped, they
    // are found again in the database now listed as each text is laid out.
    QFont::cleanup();
    // A text laid out before keeps the faces it was shaped with until it is laid out again: one
    // typed in the moment before the faces were back would keep its missing-glyph boxes.
    const QWidgetList widgets = QApplication::allWidgets();
    toLayOut_ = QList<QPointer<QWidget>>(widgets.cbegin(), widgets.cend());
    laidOut_ = 0;
    const qint64 took = step.nsecsElapsed();
    longestStepNs_ = took;
    heldNs_ = took;
    steps_ = 1;
    QTimer::singleShot(0, this, &SystemFontsWhenIdle::layOutSomeTextsAgain);
}

void SystemFontsWhenIdle::layOutSomeTextsAgain() {
    QElapsedTimer step;
    step.start();
    while (laidOut_ < toLayOut_.size() && step.nsecsElapsed() < stepNs) {
        if (QWidget* widget = toLayOut_.at(laidOut_)) {
            QEvent changed(QEvent::FontChange);
            QCoreApplication::sendEvent(widget, &changed);
        }
        ++laidOut_;
    }
    const qint64 took = step.nsecsElapsed();
    longestStepNs_ = std::max(longestStepNs_, took);
    heldNs_ += took;
    ++steps_;
    if (laidOut_ < toLayOut_.size()) {
        QTimer::singleShot(0, this, &SystemFontsWhenIdle::layOutSomeTextsAgain);
        return;
    }
    toLayOut_.clear();
    qCDebug(fontsLog,
            "the system's %d faces in use %.1f ms after the window was shown, the main thread held "
            "%.1f ms at a time at most, %.1f ms in all in %d steps",
            faceCount(FcConfigGetCurrent()), static_cast<double>(sinceStart_.nsecsElapsed()) / 1e6,
            static_cast<double>(longestStepNs_) / 1e6, static_cast<double>(heldNs_) / 1e6, steps_);
}

} // namespace editor
