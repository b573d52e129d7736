#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

namespace editor {

// How long the main thread keeps a keystroke waiting: for a while, a timer asks the event loop to
// turn every millisecond and each turn looks a Japanese character's width up in the user
// interface's font, as laying out a typed character does (that takes the toolkit's font database
// lock, which another thread listing the faces holds). Once the time is up, the longest gap
// between two turns goes to the log under velmora.fonts at debug level. Only for measuring: the
// editor starts it only when that logging is on.
class MainThreadWaits : public QObject {
public:
    explicit MainThreadWaits(QObject* parent);

    void watch(int milliseconds);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer timer_;
    QElapsedTimer since_;
    qint64 spanNs_ = 0;
    qint64 lastNs_ = 0;
    qint64 longestNs_ = 0;
};

} // namespace editor
