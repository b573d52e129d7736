#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <optional>

namespace label::batch {

// Where a batch has got to. The number of rows is not known before the input has been read to
// its end, and it is not guessed at: a guess that moves both ways reads as a fault.
struct BatchProgress {
    qint64 done = 0;             // rows finished, made or refused
    qint64 bytesRead = 0;        // of the input, so far
    qint64 inputSize = -1;       // the input's length, -1 when it is not known (a pipe)
    std::optional<qint64> total; // the rows of the input, once it has been read to its end
};

// The progress line: "[####------] 4000/10000 rows  812 labels/s  0:07 left" once the rows are
// counted; before that the rows done, the rate and, for a file, the share of its bytes read
// ("[###-------] 3100 rows  800 labels/s  31% read  0:09 left"), for a pipe the rows and the
// rate alone. The time left is shown only when something it can be reckoned from is known and
// the rate has been measured for a second.
QString progressText(const BatchProgress& progress, double seconds);

// A one-line bar on a terminal. It draws nothing on a stream that is not a terminal, so logs
// and pipes get only the messages.
class ProgressBar {
public:
    explicit ProgressBar(std::FILE* stream);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void show(const BatchProgress& progress);
    // Clears the bar so that a message can take the line; the next show draws it again.
    void interrupt();

private:
    std::FILE* stream_;
    bool enabled_;
    bool drawn_ = false;
    QElapsedTimer clock_;
};

} // namespace label::batch
