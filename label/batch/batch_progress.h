#pragma once

#include <QtGlobal>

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

// Where a run of rows shows how far it has got, such as a terminal's bar. The runs only tell it;
// how it is drawn, and whether at all, is the front end's.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    // The rows start now: a rate is reckoned from here.
    virtual void start() = 0;
    virtual void show(const BatchProgress& progress) = 0;
    // A message takes the line; the next show draws the progress again.
    virtual void interrupt() = 0;

protected:
    ProgressView() = default;
    ProgressView(const ProgressView&) = default;
    ProgressView& operator=(const ProgressView&) = default;
};

} // namespace label::batch
