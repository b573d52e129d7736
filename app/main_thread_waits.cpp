/*
 * Measures how long the main thread goes without turning its event loop: watch() resets the clock
 * and starts the timer, and timerEvent() keeps the longest gap until the span is over, then logs
 * it once.
 */
#include "app/main_thread_waits.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QTimerEvent>

#include <algorithm>

namespace editor {

namespace {

Q_LOGGING_CATEGORY(waitsLog, "velmora.fonts", QtWarningMsg)

constexpr qint64 nsPerMs = 1'000'000;

} // namespace

MainThreadWaits::MainThreadWaits(QObject* parent) : QObject(parent) {}

void MainThreadWaits::watch(int milliseconds) {
    spanNs_ = milliseconds * nsPerMs;
    lastNs_ = 0;
    longestNs_ = 0;
    since_.start();
    timer_.start(1, Qt::PreciseTimer, this);
}

void MainThreadWaits::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    static_cast<void>(QFontMetricsF(QApplication::font()).horizontalAdvance(QStringLiteral("字")));
    const qint64 now = since_.nsecsElapsed();
    // Turns at 1, 2 and 9 ms give gaps of 1, 1 and 7, so 7 is kept. Taken before the span is
    // checked, so the last gap counts too.
    longestNs_ = std::max(longestNs_, now - lastNs_);
    lastNs_ = now;
    if (now < spanNs_) {
        return;
    }
    timer_.stop();
    qCDebug(waitsLog,
            "the main thread's longest wait in the first %lld ms after the window was shown: "
            "%.1f ms between two turns of its event loop (a font looked up at each)",
            spanNs_ / nsPerMs, static_cast<double>(longestNs_) / 1e6);
}

} // namespace editor
