#include "label/jobs/sheet_rows_ahead.h"

#include "label/batch/label_order.h"

#include "label/render/background_shape.h"

#include <utility>

namespace label::jobs {

namespace {

// Enough for the drawing never to wait on a row, few enough that the memory does not grow.
constexpr std::size_t rowsAhead = 64;
// Rows are handed over this many at a time, so that the two threads seldom meet at the lock.
constexpr std::size_t rowsAtOnce = 8;

} // namespace

SheetRowsAhead::SheetRowsAhead(const SheetSource& rows,
                               const std::function<batch::BatchProgress(qint64)>& read,
                               const batch::InputStop* stop)
    : rows_(rows), read_(read), inputStop_(stop), thread_([this] { run(); }) {}

SheetRowsAhead::~SheetRowsAhead() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    // The rows still to come are not wanted: a read that waits on its input gives up, and a
    // row it made of that is dropped at the hand-over.
    if (inputStop_ != nullptr) {
        inputStop_->stop();
    }
    thread_.join();
}

bool SheetRowsAhead::handOver(std::deque<ReadyRow>& made) {
    std::deque<ReadyRow> spent;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || ready_.size() < rowsAhead; });
        if (stop_) {
            return false;
        }
        const bool wasEmpty = ready_.empty();
        std::move(made.begin(), made.end(), std::back_inserter(ready_));
        spent.swap(spent_);
        if (wasEmpty) {
            changed_.notify_all();
        }
    }
    made.clear();
    return true; // the spent rows are freed here, by the thread that allocated them
}

void SheetRowsAhead::run() {
    try {
        // The bar's outline is worked out once, on first use: here, while the painter thread
        // sets its PDF up, instead of there on the first label.
        label::background::printedBarOutline();
        // Its own fonts: they belong to the thread that made them.
        label::TextShaper shaper;
        std::deque<ReadyRow> made;
        qint64 done = 0;
        while (std::optional<SheetEntry> row = rows_()) {
            ReadyRow ready{*std::move(row), 0, {}, read_(++done)};
            if (const auto* order = std::get_if<batch::LabelOrder>(&ready.row)) {
                ready.background = batch::checkDrawing(*order);
                if (std::holds_alternative<int>(ready.background)) {
                    ready.texts = shaper.shape(order->texts);
                }
            }
            made.push_back(std::move(ready));
            if (made.size() >= rowsAtOnce && !handOver(made)) {
                return;
            }
        }
        end_ = read_(done);
        if (!made.empty() && !handOver(made)) {
            return;
        }
    } catch (...) {
        const std::lock_guard lock(mutex_);
        problem_ = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

const ReadyRow* SheetRowsAhead::next() {
    if (!taken_.empty()) {
        spentHere_.push_back(std::move(taken_.front()));
        taken_.pop_front();
    }
    if (taken_.empty()) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
        if (ready_.empty()) {
            if (problem_) {
                std::rethrow_exception(problem_);
            }
            return nullptr;
        }
        const bool wasFull = ready_.size() >= rowsAhead;
        taken_.swap(ready_);
        std::move(spentHere_.begin(), spentHere_.end(), std::back_inserter(spent_));
        spentHere_.clear();
        lock.unlock();
        if (wasFull) {
            changed_.notify_all();
        }
    }
    return &taken_.front();
}

} // namespace label::jobs
