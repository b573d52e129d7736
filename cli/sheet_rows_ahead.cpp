/*
 * Reads, checks and shapes the rows on a thread of its own, so that the drawing finds them ready.
 * The thread appends to ready_ under the mutex; next() swaps that whole queue into taken_, which
 * it alone touches, and hands rows out from there without locking until it is empty.
 */
#include "cli/sheet_rows_ahead.h"

#include "cli/label_order.h"

#include <utility>

namespace cli {

namespace {

// Enough for the drawing never to wait on a row, few enough that the memory does not grow.
constexpr std::size_t rowsAhead = 64;

} // namespace

// The thread starts right here, so all that run() uses must be declared before thread_ in the
// class; rows_ and read_ are called on that thread.
SheetRowsAhead::SheetRowsAhead(const SheetSource& rows,
                               const std::function<BatchProgress(qint64)>& read)
    : rows_(rows), read_(read), thread_([this] { run(); }) {}

// The flag is set under the lock so that a thread about to wait cannot miss it. The join still
// waits for a row being read or shaped.
SheetRowsAhead::~SheetRowsAhead() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void SheetRowsAhead::run() {
    try {
        // Its own fonts: they belong to the thread that made them.
        label::TextShaper shaper;
        qint64 done = 0;
        while (std::optional<SheetEntry> row = rows_()) {
            ReadyRow ready{*std::move(row), 0, {}, read_(++done)};
            if (const auto* order = std::get_if<LabelOrder>(&ready.row)) {
                ready.background = checkDrawing(*order);
                // A row that fails the check is queued all the same, without texts, and carries
                // its message in background.
                if (std::holds_alternative<int>(ready.background)) {
                    ready.texts = shaper.shape(order->texts);
                }
            }
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || ready_.size() < rowsAhead; });
            if (stop_) {
                return;
            }
            ready_.push_back(std::move(ready));
            // next() waits only on an empty queue, so only the first row put into it needs to wake
            // anyone.
            if (ready_.size() == 1) {
                changed_.notify_all();
            }
        }
        end_ = read_(done);
    } catch (...) {
        // An exception leaving the thread would end the program, so it is kept for next() to
        // rethrow.
        const std::lock_guard lock(mutex_);
        problem_ = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

std::optional<ReadyRow> SheetRowsAhead::next() {
    if (taken_.empty()) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
        // Tested before the problem, so that the rows read ahead of a failure are still handed
        // out.
        if (ready_.empty()) {
            if (problem_) {
                std::rethrow_exception(problem_);
            }
            return std::nullopt;
        }
        // The thread waits only on a full queue. With 64 rows in taken_ it may fill another 64
        // behind them.
        const bool wasFull = ready_.size() >= rowsAhead;
        taken_.swap(ready_);
        lock.unlock();
        if (wasFull) {
            changed_.notify_all();
        }
    }
    ReadyRow row = std::move(taken_.front());
    taken_.pop_front();
    return row;
}

} // namespace cli
