#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <memory>

class QThread;
class QWidget;

using FcConfig = struct _FcConfig; // NOLINT(bugprone-reserved-identifier): fontconfig's own name

namespace editor {

// Gives the running toolkit the system's whole font configuration back once the window is up:
// the user may type or paste any character, and a file dialog may list any name. The system's
// configuration is loaded on a thread of its own, then made current and the toolkit's font
// database listed afresh on the main thread, in one idle moment before the user can type (a
// few tens of milliseconds with two thousand faces). Nothing happens when the configuration in
// force already holds every face.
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
    // main thread was held.
    void start(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void useLoaded();

    QElapsedTimer sinceStart_;
    std::unique_ptr<QThread> loader_;
    FcConfig* loaded_ = nullptr;
};

} // namespace editor
