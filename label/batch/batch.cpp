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
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <pthread.h>

namespace cli {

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

// A row's message waiting for the calling thread.
struct Note {
    RowError row;
    bool warning = false;
};

// The reading, checking and drawing of one batch. One thread reads and checks rows into a short
// queue, the others take labels from it; any of those the system would not start is done by the
// calling thread between its reports, so a batch always ends.
class Pipeline {
public:
    Pipeline(CsvReader& reader, const CsvHeader& header, const label::LabelTexts& leftOut,
             qint64 inputSize, const OutputRules& rules, int workers)
        : reader_(reader), header_(header), leftOut_(leftOut), inputSize_(inputSize), rules_(rules),
          queueLimit_(static_cast<std::size_t>(workers) * 8 + 64) {
        checking_ = rules_;
        // A file that is there is not looked for ahead: the write refuses a name that is taken,
        // with the same message, and a lookup a row while labels go into the folder costs a
        // tenth of a batch on a disk's filesystem.
        checking_.replace = true;
    }

    BatchResult run(int workers, const BatchReport& report);
    void setOutOfMemory(std::function<void()> handler) { onOutOfMemory_ = std::move(handler); }

private:
    bool readOne();
    bool takeOne(std::unique_ptr<platform::Canvas>& canvas);
    void readAll();
    void work();
    void failRow(qint64 line, QString message);
    std::size_t folderOf(const QString& folder);
    void stop(QString why);
    void ranOutOfMemory();
    bool finished() const { return readingDone_ && queue_.empty() && drawing_ == 0; }
    bool readerMayGo() const {
        return queue_.size() < queueLimit_ && pendingErrors_.size() < pendingErrorLimit;
    }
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
    SeenOutputs seen_;
    const Backgrounds backgrounds_;

    std::mutex mutex_;
    // Each side is woken only when it has something to do: a wake per label for every thread
    // would cost more than the drawing.
    std::condition_variable readerMayGo_;
    std::condition_variable workWaiting_;
    std::condition_variable callerNeeded_;
    std::deque<Task> queue_;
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

void Pipeline::failRow(qint64 line, QString message) {
    const std::lock_guard lock(mutex_);
    addError({line, std::move(message)});
}

void Pipeline::stop(QString why) {
    const std::lock_guard lock(mutex_);
    if (stopped_.isEmpty()) {
        stopped_ = std::move(why);
    }
    queue_.clear();
    endReading();
}

// One row from the file to the queue or to the errors. False once the file is done.
bool Pipeline::readOne() {
    std::optional<CsvRecord> record = reader_.next();
    if (!record) {
        const std::lock_guard lock(mutex_);
        if (!reader_.failure().isEmpty() && stopped_.isEmpty()) {
            stopped_ = reader_.failure();
        }
        endReading();
        return false;
    }
    {
        const std::lock_guard lock(mutex_);
        ++rows_;
    }
    std::variant<LabelOrder, QString> order = orderFrom(*record, header_, leftOut_);
    if (auto* problem = std::get_if<QString>(&order)) {
        failRow(record->line, std::move(*problem));
        return true;
    }
    std::variant<CheckedLabel, QString> checked = check(std::get<LabelOrder>(order), checking_);
    if (auto* problem = std::get_if<QString>(&checked)) {
        failRow(record->line, std::move(*problem));
        return true;
    }
    CheckedLabel& label = std::get<CheckedLabel>(checked);
    SeenOutputs::Claim claim = seen_.claim(label.path, record->line);
    if (claim.duplicate) {
        failRow(
            record->line,
            claim.earlierOn
                ? QCoreApplication::translate(
                      "Batch", "the output '%1' is the same as on line %2; give it another name")
                      .arg(label.path)
                      .arg(*claim.earlierOn)
                : QCoreApplication::translate("Batch",
                                              "the output '%1' is a file an earlier row of "
                                              "this batch wrote; give this row another name")
                      .arg(label.path));
        return true;
    }
    const QString folder = QFileInfo(label.path).path();
    const std::lock_guard lock(mutex_);
    const std::size_t folderIndex = folderOf(folder);
    queue_.push_back({record->line, std::move(label), std::move(claim.key), folderIndex});
    if (workerThreads_ > 0) {
        workWaiting_.notify_one();
    } else {
        callerNeeded_.notify_one(); // the caller draws
    }
    return true;
}

// One label from the queue drawn and written. False when the queue is empty.
bool Pipeline::takeOne(std::unique_ptr<platform::Canvas>& canvas) {
    Task task;
    {
        const std::lock_guard lock(mutex_);
        if (queue_.empty()) {
            return false;
        }
        task = std::move(queue_.front());
        queue_.pop_front();
        ++drawing_;
        // The reader, once it waits for room, is woken when half the queue is free, so that it
        // reads rows in runs instead of one per label.
        if (readerWaiting_ && queue_.size() == queueLimit_ / 2) {
            readerWaiting_ = false;
            if (readerThread_) {
                readerMayGo_.notify_one();
            } else {
                callerNeeded_.notify_one(); // the caller reads
            }
        }
    }
    QString failure;
    std::vector<label::Overrun> overruns;
    try {
        if (!canvas) {
            canvas = std::make_unique<platform::Canvas>();
        }
        overruns = make(task.label, backgrounds_[task.label.background], *canvas, rules_);
    } catch (const platform::Failure& problem) {
        failure = problem.description();
    } catch (const std::bad_alloc&) {
        seen_.release(task.claim);
        ranOutOfMemory();
        const std::lock_guard lock(mutex_);
        --drawing_;
        callerNeeded_.notify_one();
        return true;
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    seen_.release(task.claim);
    const std::lock_guard lock(mutex_);
    --drawing_;
    if (failure.isEmpty()) {
        ++finishedRows_;
        ++written_;
        durable_.wrote(task.folder);
        addWarnings(task.line, overruns);
    } else {
        addError({task.line, std::move(failure)});
    }
    if (finished()) {
        callerNeeded_.notify_one();
    }
    return true;
}

void Pipeline::readAll() {
    try {
        while (true) {
            {
                std::unique_lock lock(mutex_);
                while (!readingDone_ && !readerMayGo()) {
                    readerWaiting_ = true;
                    readerMayGo_.wait(lock);
                }
                if (readingDone_) {
                    return;
                }
            }
            if (!readOne()) {
                return;
            }
        }
    } catch (const std::bad_alloc&) {
        ranOutOfMemory();
    }
}

void Pipeline::work() {
    std::unique_ptr<platform::Canvas> canvas;
    try {
        while (true) {
            {
                std::unique_lock lock(mutex_);
                workWaiting_.wait(lock, [this] { return !queue_.empty() || readingDone_; });
                if (queue_.empty()) {
                    return;
                }
            }
            takeOne(canvas);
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
    for (int i = 0; i < workers && start([this] { work(); }); ++i) {
        ++workerThreads_;
    }
    readerThread_ = start([this] { readAll(); });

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
                const bool drawHere = workerThreads_ == 0 && !queue_.empty();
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
    CsvReader reader(std::move(input), CsvLimits{}, reading.encoding);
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
    return pipeline.run(workers, report);
}

} // namespace cli
