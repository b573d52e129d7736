#pragma once

#include <QElapsedTimer>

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

    void show(int done, int total);

private:
    std::FILE* stream_;
    bool enabled_;
    bool drawn_ = false;
    QElapsedTimer clock_;
};

} // namespace cli
