#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <cstdio>

namespace cli {

// A one-line bar on a terminal: rows done, labels per second, time left. It draws nothing on a
// stream that is not a terminal, so logs and pipes get only the messages.
class ProgressBar {
public:
    explicit ProgressBar(std::FILE* stream);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void show(qint64 done, qint64 total);
    // Clears the bar so that a message can take the line; the next show draws it again.
    void interrupt();

private:
    std::FILE* stream_;
    bool enabled_;
    bool drawn_ = false;
    QElapsedTimer clock_;
};

} // namespace cli
