#pragma once

#include "label/batch/batch_progress.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace cli {

// The progress line: "[####------] 4000/10000 rows  812 labels/s  0:07 left" once the rows are
// counted; before that the rows done, the rate and, for a file, the share of its bytes read
// ("[###-------] 3100 rows  800 labels/s  31% read  0:09 left"), for a pipe the rows and the
// rate alone. The time left is shown only when something it can be reckoned from is known and
// the rate has been measured for a second.
QString progressText(const label::batch::BatchProgress& progress, double seconds);

// A one-line bar on a terminal. It draws nothing on a stream that is not a terminal, so logs
// and pipes get only the messages.
class ProgressBar final : public label::batch::ProgressView {
public:
    explicit ProgressBar(std::FILE* stream);
    ~ProgressBar() override;
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void start() override;
    void show(const label::batch::BatchProgress& progress) override;
    // Clears the bar so that a message can take the line; the next show draws it again.
    void interrupt() override;

private:
    std::FILE* stream_;
    bool enabled_;
    bool drawn_ = false;
    QElapsedTimer clock_;
};

} // namespace cli
