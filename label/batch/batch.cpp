#include "label/batch/batch.h"

#include "label/batch/claimed_files.h"
#include "label/batch/output_file.h"
#include "label/batch/overrun_messages.h"

#include "platform/base/failure.h"
#include "platform/draw/canvas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>

#include <pthread.h>

namespace label::batch {

namespace {

QString outOfMemory() {
    return QCoreApplication::translate(
        "Batch", "out of memory: the batch was stopped. Labels reported as written are whole; "
                 "close other programs or make the batch smaller, and run it again");
}

// A thread that may not start: a process limit, as containers set, refuses threads with an
// error code, which is checked here rather than thrown.
class Worker {
public:
    explicit Worker(std::function<void()> body) : body_(std::move(body)) {
        started_ = ::pthread_create(&thread_, nullptr, &Worker::enter, this) == 0;
    }
    ~Worker() {
        if (started_) {
            ::pthread_join(thread_, nullptr);
        }
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    bool started() const { return started_; }

private:
    static void* enter(void* self) {
        static_cast<Worker*>(self)->body_();
        return nullptr;
    }

    std::function<void()> body_;
    pthread_t thread_{};
    bool started_ = false;
};

struct Task {
    qint64 line = 0;
    CheckedLabel label;
    QByteArray claim;
    std::size_t folder = 0; // in the batch's FolderSync
};

// How a label came out of its drawing.
struct Drawn {
    QString failure; // empty when it was written
    std::vector<label::Overrun> overruns;
    bool outOfMemory = false;
};

// A row's message waiting for the calling thread.
struct Note {
    RowError row;
    bool warning = false;
};

// The reading, checking and drawing of one batch. One thread reads and checks rows into a short
// queue and the drawing threads take labels from it, or two drawing threads each read the rows
// they draw, in turn; any of those the system would not start is done by the calling
// thread between its reports, so a batch always ends.
class Pipeline {
public:
    Pipeline(CsvReader& reader, const CsvHeader& header, const label::LabelTexts& leftOut,
             qint64 inputSize, const OutputRules& rules, int workers)
        : reader_(reader), header_(header), leftOut_(leftOut), inputSize_(inputSize), rules_(rules),
          queueLimit_(static_cast<std::size_t>(workers) * 8 + 64) {
        run_.reserve(runLimit);
        spent_.reserve(queueLimit_ + runLimit);
        freeing_.reserve(queueLimit_ + runLimit);
        checking_ = rules_;
        // A file that is there is not looked for ahead: the write refuses a name that is taken,
        // with the same message, and a lookup a row while labels go into the folder costs a
        // tenth of a batch on a disk's filesystem.
        checking_.replace = true;
    }

    BatchResult run(int workers, const BatchReport& report);
    void setOutOfMemory(std::function<void()> handler) { onOutOfMemory_ = std::move(handler); }
    // Before the reader may wait for more of its input: the rows it holds go to the queue
    // first, so that a row from a pipe is drawn as soon as it arrives.
    void beforeInput();

private:
    bool readOne();
    std::variant<Task, RowError> checkRow(const CsvRecord& record);
    bool takeOne(std::unique_ptr<platform::Canvas>& canvas);
    void readAll();
    void work();
    std::optional<Task> readOwn();
    std::optional<Task> readOwnLocked();
    void readAndWork();
    bool failRow(qint64 line, QString message);
    std::size_t folderOf(const QString& folder);
    std::size_t readersFolderOf(const QString& folder);
    void stop(QString why);
    void ranOutOfMemory();
    std::size_t queued() const { return queue_.size() - head_; }
    bool finished() const { return readingDone_ && queued() == 0 && drawing_ == 0; }
    bool readerMayGo() const {
        return queued() < queueLimit_ && pendingErrors_.size() < pendingErrorLimit;
    }
    bool handOver();
    void handOverLocked();
    bool waitForRoom(std::unique_lock<std::mutex>& lock);
    Task nextTask();
    Drawn draw(Task& task, std::unique_ptr<platform::Canvas>& canvas);
    void count(const Task& task, Drawn drawn);
    void settle(Task task, Drawn drawn);
    void addError(RowError error);
    void addWarnings(qint64 line, const std::vector<label::Overrun>& overruns);
    void endReading();

    CsvReader& reader_;
    const CsvHeader& header_;
    const label::LabelTexts& leftOut_;
    const qint64 inputSize_;
    const OutputRules& rules_;
    OutputRules checking_;
    const std::size_t queueLimit_;
    static constexpr std::size_t pendingErrorLimit = 4096;
    ClaimedFiles claimed_;
    const Backgrounds backgrounds_;

    std::mutex mutex_;
    // Held by a drawing thread while it reads a row, when the drawing threads read their own.
    std::mutex readMutex_;
    // Each side is woken only when it has something to do: a wake per label for every thread
    // would cost more than the drawing.
    std::condition_variable readerMayGo_;
    std::condition_variable workWaiting_;
    std::condition_variable callerNeeded_;
    // Taken from the front by advancing head_; the reader compacts it as it adds a run, so
    // that its memory stays the reader's.
    std::vector<Task> queue_;
    std::size_t head_ = 0;
    // The reader's rows not yet in the queue: one lock and one wake a run rather than a row.
    // A run is handed over when it is full, when a drawing thread is idle, and before the
    // reader waits for input.
    static constexpr std::size_t runLimit = 16;
    std::size_t runLength_ = 1;
    std::vector<Task> run_;
    qint64 unsentRows_ = 0;
    std::optional<std::pair<QString, std::size_t>> readersFolder_;
    // Labels done, freed by the thread that reads, which allocated them: a drawing thread
    // freeing them would contend for the reader's allocator on every label.
    std::vector<Task> spent_;
    std::vector<Task> freeing_; // the reader's, swapped with spent_ under the lock
    std::atomic<int> idleWorkers_{0};
    std::vector<Note> pendingErrors_;
    // Every folder is opened for the final flush as the reader first meets it, before any of
    // its labels is written.
    FolderSync durable_{FolderSync::Scope::Filesystem};
    QHash<QString, std::size_t> knownFolders_;
    qint64 rows_ = 0;
    qint64 finishedRows_ = 0;
    qint64 written_ = 0;
    int drawing_ = 0;
    bool readingDone_ = false;
    bool readerWaiting_ = false;
    bool readerThread_ = false;
    int workerThreads_ = 0;
    QString stopped_;
    std::function<void()> onOutOfMemory_;
};

void Pipeline::ranOutOfMemory() {
    if (onOutOfMemory_) {
        onOutOfMemory_();
    }
    stop(outOfMemory());
}

// With the lock held. The caller drains the errors at each report; it is woken early only
// when they would hold the reader up.
void Pipeline::addError(RowError error) {
    pendingErrors_.push_back({std::move(error), false});
    ++finishedRows_;
    if (pendingErrors_.size() >= pendingErrorLimit) {
        callerNeeded_.notify_one();
    }
}

// With the lock held: a label that was written, with the texts that run off their rooms.
void Pipeline::addWarnings(qint64 line, const std::vector<label::Overrun>& overruns) {
    if (overruns.empty()) {
        return;
    }
    for (QString& message : describeOverruns(overruns)) {
        pendingErrors_.push_back({{line, std::move(message)}, true});
    }
    if (pendingErrors_.size() >= pendingErrorLimit) {
        callerNeeded_.notify_one();
    }
}

// With the lock held. A folder is opened once, however many rows go into it.
std::size_t Pipeline::folderOf(const QString& folder) {
    if (const auto known = knownFolders_.constFind(folder); known != knownFolders_.constEnd()) {
        return *known;
    }
    const std::size_t index = durable_.add(folder);
    knownFolders_.insert(folder, index);
    return index;
}

// With the lock held.
void Pipeline::endReading() {
    readingDone_ = true;
    readerMayGo_.notify_all();
    workWaiting_.notify_all();
    callerNeeded_.notify_one();
}

// From the thread that reads: the rows before it go to the queue first, so that they are not
// held back behind a refused one.
// False once the batch has stopped.
bool Pipeline::failRow(qint64 line, QString message) {
    bool going = false;
    {
        std::unique_lock lock(mutex_);
        handOverLocked();
        addError({line, std::move(message)});
        going = waitForRoom(lock);
    }
    freeing_.clear();
    return going;
}

// With the lock held, on the thread that reads.
void Pipeline::handOverLocked() {
    rows_ += unsentRows_;
    unsentRows_ = 0;
    freeing_.swap(spent_);
    if (run_.empty()) {
        return;
    }
    if (readingDone_) { // stopped: the rows are no longer wanted
        run_.clear();
        return;
    }
    if (head_ == queue_.size()) {
        queue_.clear();
        head_ = 0;
    } else if (head_ >= queue_.size() / 2) {
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    const std::size_t count = run_.size();
    std::move(run_.begin(), run_.end(), std::back_inserter(queue_));
    run_.clear();
    if (workerThreads_ == 0) {
        callerNeeded_.notify_one(); // the caller draws
        return;
    }
    const auto idle = static_cast<std::size_t>(idleWorkers_.load(std::memory_order_relaxed));
    if (count >= idle) {
        workWaiting_.notify_all();
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            workWaiting_.notify_one();
        }
    }
}

// With the lock held, on the thread that reads. A reading thread of its own waits here while
// the queue or the errors are full; the caller, when it reads, looks for room itself between
// its reports. False once the batch has stopped.
bool Pipeline::waitForRoom(std::unique_lock<std::mutex>& lock) {
    while (readerThread_ && !readingDone_ && !readerMayGo()) {
        readerWaiting_ = true;
        readerMayGo_.wait(lock);
    }
    return !readingDone_;
}

// On the thread that reads. The labels done meanwhile are freed here, outside the lock.
bool Pipeline::handOver() {
    bool going = false;
    {
        std::unique_lock lock(mutex_);
        handOverLocked();
        going = waitForRoom(lock);
    }
    freeing_.clear();
    return going;
}

void Pipeline::beforeInput() {
    if (!run_.empty()) {
        handOver();
    }
}

// On the thread that reads: most batches write into one folder, which then costs no lock.
std::size_t Pipeline::readersFolderOf(const QString& folder) {
    if (readersFolder_ && readersFolder_->first == folder) {
        return readersFolder_->second;
    }
    std::size_t index = 0;
    {
        const std::lock_guard lock(mutex_);
        index = folderOf(folder);
    }
    readersFolder_.emplace(folder, index);
    return index;
}

void Pipeline::stop(QString why) {
    const std::lock_guard lock(mutex_);
    if (stopped_.isEmpty()) {
        stopped_ = std::move(why);
    }
    queue_.clear();
    head_ = 0;
    endReading();
}

// One row from the file to the queue or to the errors. False once the file is done.
bool Pipeline::readOne() {
    std::optional<CsvRecord> record = reader_.next();
    if (!record) {
        const std::lock_guard lock(mutex_);
        handOverLocked();
        if (!reader_.failure().isEmpty() && stopped_.isEmpty()) {
            stopped_ = reader_.failure();
        }
        endReading();
        return false;
    }
    ++unsentRows_;
    std::variant<Task, RowError> row = checkRow(*record);
    if (auto* problem = std::get_if<RowError>(&row)) {
        return failRow(problem->line, std::move(problem->message));
    }
    run_.push_back(std::get<Task>(std::move(row)));
    if (run_.size() >= runLength_ || idleWorkers_.load(std::memory_order_relaxed) > 0) {
        return handOver();
    }
    return true;
}

// On the thread that reads: the row as a label to draw, or why it is refused.
std::variant<Task, RowError> Pipeline::checkRow(const CsvRecord& record) {
    std::variant<LabelOrder, QString> order = orderFrom(record, header_, leftOut_);
    if (auto* problem = std::get_if<QString>(&order)) {
        return RowError{record.line, std::move(*problem)};
    }
    std::variant<CheckedLabel, QString> checked =
        checkOrder(std::get<LabelOrder>(order), checking_);
    if (auto* problem = std::get_if<QString>(&checked)) {
        return RowError{record.line, std::move(*problem)};
    }
    CheckedLabel& label = std::get<CheckedLabel>(checked);
    ClaimedFiles::Claim claim = claimed_.claim(label.path, record.line);
    if (claim.duplicate) {
        return RowError{
            record.line,
            claim.earlierOn
                ? QCoreApplication::translate(
                      "Batch", "the output '%1' is the same as on line %2; give it another name")
                      .arg(label.path)
                      .arg(*claim.earlierOn)
                : QCoreApplication::translate("Batch",
                                              "the output '%1' is a file an earlier row of "
                                              "this batch wrote; give this row another name")
                      .arg(label.path)};
    }
    const std::size_t folderIndex = readersFolderOf(QFileInfo(label.path).path());
    return Task{record.line, std::move(label), std::move(claim.key), folderIndex};
}

// With the lock held and a label queued: takes it for drawing.
Task Pipeline::nextTask() {
    Task task = std::move(queue_[head_]);
    ++head_;
    ++drawing_;
    // The reader, once it waits for room, is woken when half the queue is free, so that it
    // reads rows in runs instead of one per label.
    if (readerWaiting_ && queued() == queueLimit_ / 2) {
        readerWaiting_ = false;
        if (readerThread_) {
            readerMayGo_.notify_one();
        } else {
            callerNeeded_.notify_one(); // the caller reads
        }
    }
    return task;
}

// Without the lock.
Drawn Pipeline::draw(Task& task, std::unique_ptr<platform::Canvas>& canvas) {
    Drawn drawn;
    try {
        if (!canvas) {
            canvas = std::make_unique<platform::Canvas>();
        }
        drawn.overruns =
            drawAndWrite(task.label, backgrounds_[task.label.background], *canvas, rules_);
    } catch (const platform::Failure& problem) {
        drawn.failure = problem.description();
    } catch (const std::bad_alloc&) {
        drawn.outOfMemory = true;
    } catch (const std::exception& e) {
        drawn.failure = QString::fromLocal8Bit(e.what());
    }
    claimed_.release(task.claim);
    if (drawn.outOfMemory) {
        ranOutOfMemory();
    }
    return drawn;
}

// With the lock held: the label's outcome counted.
void Pipeline::count(const Task& task, Drawn drawn) {
    --drawing_;
    if (drawn.outOfMemory) {
        callerNeeded_.notify_one();
        return;
    }
    if (drawn.failure.isEmpty()) {
        ++finishedRows_;
        ++written_;
        durable_.wrote(task.folder);
        addWarnings(task.line, drawn.overruns);
    } else {
        addError({task.line, std::move(drawn.failure)});
    }
    if (finished()) {
        callerNeeded_.notify_one();
    }
}

// With the lock held: the label's outcome counted, and the label left for the reader to free.
void Pipeline::settle(Task task, Drawn drawn) {
    const bool outOfMemory = drawn.outOfMemory;
    count(task, std::move(drawn));
    if (!outOfMemory && !readingDone_) {
        spent_.push_back(std::move(task));
    }
}

// One label from the queue drawn and written, on the calling thread. False when the queue is
// empty.
bool Pipeline::takeOne(std::unique_ptr<platform::Canvas>& canvas) {
    Task task;
    {
        const std::lock_guard lock(mutex_);
        if (queued() == 0) {
            return false;
        }
        task = nextTask();
    }
    Drawn drawn = draw(task, canvas);
    const std::lock_guard lock(mutex_);
    settle(std::move(task), std::move(drawn));
    return true;
}

void Pipeline::readAll() {
    try {
        while (readOne()) {
        }
    } catch (const std::bad_alloc&) {
        ranOutOfMemory();
    }
}

// The lock is let go only to draw: a label costs one lock to settle it and take the next.
void Pipeline::work() {
    std::unique_ptr<platform::Canvas> canvas;
    try {
        std::unique_lock lock(mutex_);
        while (true) {
            while (queued() == 0 && !readingDone_) {
                idleWorkers_.fetch_add(1, std::memory_order_relaxed);
                workWaiting_.wait(lock);
                idleWorkers_.fetch_sub(1, std::memory_order_relaxed);
            }
            if (queued() == 0) {
                return;
            }
            Task task = nextTask();
            lock.unlock();
            Drawn drawn = draw(task, canvas);
            lock.lock();
            settle(std::move(task), std::move(drawn));
        }
    } catch (const std::bad_alloc&) {
        ranOutOfMemory();
    }
}

// On a drawing thread that reads its own rows: the next row it is to draw, read and checked
// under the reading lock, one row at a time so that a row from a pipe is drawn as soon as it
// arrives; the rows refused on the way are reported. Nothing once the input is done or the
// batch has stopped.
std::optional<Task> Pipeline::readOwn() {
    const std::lock_guard reading(readMutex_);
    // Reported with the reading lock still held, so that the next thread to read finds the
    // batch stopped and memory running out is told once.
    try {
        return readOwnLocked();
    } catch (const std::bad_alloc&) {
        ranOutOfMemory();
        return std::nullopt;
    }
}

// With the reading lock held.
std::optional<Task> Pipeline::readOwnLocked() {
    while (true) {
        {
            std::unique_lock lock(mutex_);
            // The caller drains the errors; until it has, no more are made.
            while (!readingDone_ && pendingErrors_.size() >= pendingErrorLimit) {
                readerWaiting_ = true;
                readerMayGo_.wait(lock);
            }
            if (readingDone_) {
                return std::nullopt;
            }
        }
        std::optional<CsvRecord> record = reader_.next();
        if (!record) {
            const std::lock_guard lock(mutex_);
            if (!reader_.failure().isEmpty() && stopped_.isEmpty()) {
                stopped_ = reader_.failure();
            }
            endReading();
            return std::nullopt;
        }
        std::variant<Task, RowError> row = checkRow(*record);
        const std::lock_guard lock(mutex_);
        ++rows_;
        if (readingDone_) { // stopped meanwhile
            return std::nullopt;
        }
        if (auto* task = std::get_if<Task>(&row)) {
            ++drawing_;
            return std::move(*task);
        }
        addError(std::get<RowError>(std::move(row)));
    }
}

// A drawing thread that reads the rows it draws. A thread of its own for reading would hand
// every row over to another CPU, whose caches then fetch all of it again: with two drawing
// threads on two CPUs that cost 5 % of the batch's time. Here a row is drawn on the CPU that
// read it, and it is freed there too, by the thread that allocated it.
void Pipeline::readAndWork() {
    std::unique_ptr<platform::Canvas> canvas;
    try {
        while (std::optional<Task> task = readOwn()) {
            Drawn drawn = draw(*task, canvas);
            const std::lock_guard lock(mutex_);
            count(*task, std::move(drawn));
        }
    } catch (const std::bad_alloc&) {
        ranOutOfMemory();
    }
}

// On the calling thread. Returns how many rows failed.
qint64 tell(const std::vector<Note>& notes, const BatchReport& report) {
    qint64 failed = 0;
    for (const Note& note : notes) {
        if (!note.warning) {
            report.rowFailed(note.row);
            ++failed;
        } else if (report.rowWarned) {
            report.rowWarned(note.row);
        }
    }
    return failed;
}

BatchResult Pipeline::run(int workers, const BatchReport& report) {
    // Any of these may be refused; the batch goes on with those that started.
    std::vector<std::unique_ptr<Worker>> threads;
    const auto start = [&threads](std::function<void()> body) {
        auto thread = std::make_unique<Worker>(std::move(body));
        if (!thread->started()) {
            return false;
        }
        threads.push_back(std::move(thread));
        return true;
    };
    // One drawing thread is given a reading thread beside it, so that reading and drawing
    // overlap; two read their own rows in turn. Timed on two CPUs only: with more threads one
    // reader at a time may become what they all wait for, so they keep the reading thread.
    const bool workersRead = workers == 2;
    for (int i = 0;
         i < workers && start([this, workersRead] { workersRead ? readAndWork() : work(); }); ++i) {
        ++workerThreads_;
    }
    // Set before the reader starts, which reads them, and under the lock, since the drawing
    // threads read readerThread_; a caller that reads hands each row over at once.
    const auto readByThread = [this](bool byThread) {
        const std::lock_guard lock(mutex_);
        readerThread_ = byThread;
        runLength_ = byThread ? runLimit : 1;
    };
    readByThread(true);
    if ((!workersRead || workerThreads_ == 0) && !start([this] { readAll(); })) {
        readByThread(false);
    }

    std::unique_ptr<platform::Canvas> canvas;
    QElapsedTimer sinceReport;
    sinceReport.start();
    qint64 reportedErrors = 0;
    constexpr int reportEveryMs = 100;
    // With the lock held. The rows are counted once the reader has reached the end.
    const auto whereItIs = [this] {
        return BatchProgress{finishedRows_, reader_.bytesRead(), inputSize_,
                             readingDone_ ? std::optional<qint64>(rows_) : std::nullopt};
    };
    try {
        while (true) {
            std::vector<Note> notes;
            BatchProgress progress;
            bool over = false;
            {
                std::unique_lock lock(mutex_);
                const bool readHere = !readerThread_ && !readingDone_ && readerMayGo();
                if (!readerThread_ && !readHere) {
                    readerWaiting_ = true;
                }
                const bool drawHere = workerThreads_ == 0 && queued() != 0;
                if (!readHere && !drawHere && pendingErrors_.size() < pendingErrorLimit &&
                    !finished()) {
                    callerNeeded_.wait_for(lock, std::chrono::milliseconds(reportEveryMs));
                }
                notes.swap(pendingErrors_);
                if (readerWaiting_ && readerMayGo()) {
                    readerWaiting_ = false;
                    readerMayGo_.notify_one();
                }
                progress = whereItIs();
                over = finished();
                lock.unlock();
                if (notes.empty() && !over) {
                    if (readHere) {
                        readOne();
                    } else if (drawHere) {
                        takeOne(canvas);
                    }
                }
            }
            reportedErrors += tell(notes, report);
            if (over) {
                break;
            }
            if (sinceReport.elapsed() >= reportEveryMs) {
                report.progress(progress);
                sinceReport.restart();
            }
        }
    } catch (const std::bad_alloc&) {
        ranOutOfMemory();
    }
    {
        const std::lock_guard lock(mutex_);
        endReading();
    }
    threads.clear(); // joins them
    report.progress(whereItIs());
    reportedErrors += tell(pendingErrors_, report);

    BatchResult result;
    result.written = written_;
    result.failed = reportedErrors;
    result.stopped = stopped_;
    result.unsynced = durable_.finish();
    return result;
}

} // namespace

std::variant<BatchResult, QString> runBatch(CsvReader::Source input, qint64 inputSize,
                                            const CsvReading& reading, const OutputRules& rules,
                                            int jobs, const BatchReport& report) {
    // Set once the rows are drawn, before any thread that reads them starts.
    std::function<void()> beforeInput;
    CsvReader reader(
        [&beforeInput, source = std::move(input)](char* buffer, qint64 size, QString& error) {
            if (beforeInput) {
                beforeInput();
            }
            return source(buffer, size, error);
        },
        CsvLimits{}, reading.encoding);
    const std::variant<CsvHeader, QString> header =
        readHeader(reader, OutputColumn::Required, reading);
    if (const auto* problem = std::get_if<QString>(&header)) {
        return *problem;
    }
    if (const QString ignored = ignoredColumnsWarning(std::get<CsvHeader>(header));
        !ignored.isEmpty() && report.rowWarned) {
        report.rowWarned({std::get<CsvHeader>(header).line, ignored});
    }
    const int workers = std::clamp(jobs, 1, maxJobs);
    Pipeline pipeline(reader, std::get<CsvHeader>(header), reading.leftOut, inputSize, rules,
                      workers);
    pipeline.setOutOfMemory(report.outOfMemory);
    beforeInput = [&pipeline] { pipeline.beforeInput(); };
    return pipeline.run(workers, report);
}

} // namespace label::batch
