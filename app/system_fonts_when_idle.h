#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QThread;
class QWidget;

namespace editor {

// Gives the running toolkit the system's whole font configuration back once the window is up:
// the user may type or paste any character, and a file dialog may list any name. A thread loads
// the system's configuration, makes it current and has the toolkit's font database list it
// afresh (the database is shared by every thread and locked while it is listed; the faces found
// for a font are kept per thread). The main thread then drops the faces it found for its fonts
// in the start-up configuration and lays its widgets' texts out again a few at a time, so that
// no step holds it for long (a keystroke waits for at most one of them). Nothing happens when
// the configuration in force already holds every face.
class SystemFontsWhenIdle : public QObject {
    Q_OBJECT

public:
    SystemFontsWhenIdle();
    ~SystemFontsWhenIdle() override;
    SystemFontsWhenIdle(const SystemFontsWhenIdle&) = delete;
    SystemFontsWhenIdle& operator=(const SystemFontsWhenIdle&) = delete;

    // Starts loading the system's configuration once `window`, just shown, is on the screen: a
    // thread reading two thousand faces' caches beside the start would slow it. With the logging
    // category velmora.fonts at debug level, says when the faces were in use and how long the
    // main thread was held, and watches the main thread for a second (main_thread_waits.h).
    void start(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void useLoaded();
    void layOutSomeTextsAgain();

    QElapsedTimer sinceStart_;
    std::unique_ptr<QThread> loader_;
    // Written by the loader before it finishes, read once it has.
    bool switched_ = false;
    // Copies of the window's fonts, of its own, for the loader to look their fallbacks up.
    QList<QFont> fonts_;
    QList<QPointer<QWidget>> toLayOut_;
    qsizetype laidOut_ = 0;
    qint64 longestStepNs_ = 0;
    qint64 heldNs_ = 0;
    int steps_ = 0;
};

} // namespace editor
