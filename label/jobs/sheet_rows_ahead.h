#pragma once

#include "label/batch/batch_progress.h"
#include "label/batch/input_stop.h"
#include "label/jobs/sheet_batch.h"

#include "label/render/shaped_text.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

namespace label::jobs {

// A row read and made ready for its page: whether and what it draws, its texts laid out.
struct ReadyRow {
    SheetEntry row;
    std::variant<int, QString> background; // checkDrawing()'s answer, for a label to draw
    label::ShapedTexts texts;              // laid out when the label can be drawn
    batch::BatchProgress progress;         // how far the input was read once the row was
};

// Reads, checks and lays out the rows in a thread of its own, a few labels ahead of the one
// that draws them: the page painter then only draws. The rows come out in their order; the
// source and `read` are called from that thread alone, until the stage is destroyed.
class SheetRowsAhead {
public:
    // `stop`, when given, is what the source reads through: it is stopped when the stage is,
    // so that a read waiting on a silent pipe does not hold the stage's end.
    SheetRowsAhead(const SheetSource& rows, const std::function<batch::BatchProgress(qint64)>& read,
                   const batch::InputStop* stop = nullptr);
    ~SheetRowsAhead();
    SheetRowsAhead(const SheetRowsAhead&) = delete;
    SheetRowsAhead& operator=(const SheetRowsAhead&) = delete;

    // The next row, until the next call; nothing once they are all given. The row given before
    // is taken back then, to be freed by the thread that made it: freeing another thread's
    // memory takes its allocator's lock, and the two threads would wait on each other.
    const ReadyRow* next();
    // How far the input was read when it ended; once next() has given nothing.
    batch::BatchProgress end() const { return end_; }

private:
    void run();
    // Hands `made` over, once there is room; false when the stage is stopping.
    bool handOver(std::deque<ReadyRow>& made);

    const SheetSource& rows_;
    const std::function<batch::BatchProgress(qint64)>& read_;
    const batch::InputStop* inputStop_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ReadyRow> ready_; // made, not yet taken; under mutex_
    std::deque<ReadyRow> spent_; // drawn, to be freed by the thread that made them; under mutex_
    std::deque<ReadyRow> taken_; // handed over: the front one is the row next() gave last
    std::deque<ReadyRow> spentHere_; // drawn, not yet given back
    bool ended_ = false;             // under mutex_
    bool stop_ = false;              // under mutex_
    std::exception_ptr problem_;     // under mutex_
    batch::BatchProgress end_;       // written before ended_ is set
    std::thread thread_;
};

} // namespace label::jobs
