#include "platform/print/cups_jobs.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <cmath>

namespace platform::print {

namespace {

struct HttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpCloser>;

struct DestinationDeleter {
    // CUPS frees destinations as an array, so a single one goes as an array of one, its options
    // included.
    void operator()(cups_dest_t* destination) const { cupsFreeDests(1, destination); }
};
using Destination = std::unique_ptr<cups_dest_t, DestinationDeleter>;

// Every destination the server and the user's lpoptions know, the default marked.
struct Destinations {
    explicit Destinations(http_t* http) : count(cupsGetDests2(http, &dests)) {}
    ~Destinations() { cupsFreeDests(count, dests); }
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;

    cups_dest_t* dests = nullptr;
    int count;
};

// CUPS keeps only the latest error, so read this before another request replaces it.
QString lastError() {
    return QString::fromLocal8Bit(cupsLastErrorString());
}

// Being noreturn lets find() end in a call to it without returning a destination.
[[noreturn]] void fail(JobError::Kind kind, const QString& queue, const QString& detail) {
    throw JobError{kind, queue, detail};
}

Connection connect() {
    // A blocking connection over IPv4 or IPv6, given up after 30000 ms.
    Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 30000, nullptr));
    if (!http) {
        fail(JobError::Kind::Unreachable, QString(), QString::fromLocal8Bit(cupsServer()));
    }
    return http;
}

// Which of the server's refusals is which failure.
JobError::Kind kindOf(ipp_status_t status) {
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return JobError::Kind::NotAccepting;
    case IPP_STATUS_ERROR_NOT_FOUND:
        return JobError::Kind::UnknownQueue;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return JobError::Kind::Unreachable;
    // Every status not listed above, whatever its cause, counts as a refusal.
    default:
        return JobError::Kind::Refused;
    }
}

// The same choice as lp: named, else the user's default (LPDEST, PRINTER, lpoptions), else the
// server's.
Destination find(http_t* http, const QString& name) {
    const QByteArray queue = name.toLocal8Bit();
    Destination destination(
        cupsGetNamedDest(http, queue.isEmpty() ? nullptr : queue.constData(), nullptr));
    if (destination) {
        return destination;
    }
    if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
        fail(JobError::Kind::Unreachable, name, lastError());
    }
    if (!name.isEmpty()) {
        fail(JobError::Kind::UnknownQueue, name, lastError());
    }
    const Destinations all(http);
    QStringList names;
    for (int i = 0; i < all.count; ++i) {
        names << QString::fromLocal8Bit(all.dests[i].name);
    }
    if (names.isEmpty()) {
        fail(JobError::Kind::NoPrinter, QString(), lastError());
    }
    fail(JobError::Kind::NoDefault, QString(), names.join(QStringLiteral(", ")));
}

// A missing option comes back as null from CUPS and so as an empty string here.
QString option(const cups_dest_t& destination, const char* name) {
    return QString::fromUtf8(cupsGetOption(name, destination.num_options, destination.options));
}

// A missing state converts to 0 and, like any state other than stopped or processing, counts as
// idle.
Queue::State stateOf(const cups_dest_t& destination) {
    const int state = option(destination, "printer-state").toInt();
    if (state == IPP_PSTATE_STOPPED) {
        return Queue::State::Stopped;
    }
    return state == IPP_PSTATE_PROCESSING ? Queue::State::Processing : Queue::State::Idle;
}

QPageLayout layoutOf(const cups_size_t& size) {
    constexpr double mmPerUnit = 0.01; // libcups gives lengths in hundredths of a millimetre
    const QSizeF paper(size.width * mmPerUnit, size.length * mmPerUnit);
    return QPageLayout(QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait,
                       QMarginsF(size.left * mmPerUnit, size.top * mmPerUnit,
                                 size.right * mmPerUnit, size.bottom * mmPerUnit),
                       QPageLayout::Millimeter);
}

// The paper a page goes on unless the job says otherwise, as lp chooses it: the user's saved
// media (lpoptions), else the queue's default, with the queue's printable area on it. A queue
// without a description of its printer (a raw queue) names none.
bool addMedia(http_t* http, cups_dest_t* destination, Queue& queue) {
    cups_dinfo_t* info = cupsCopyDestInfo(http, destination);
    if (info == nullptr) {
        return false;
    }
    cups_size_t size{};
    const bool found =
        cupsGetDestMediaDefault(http, destination, info, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0 &&
        size.width > 0 && size.length > 0;
    cupsFreeDestInfo(info);
    if (found) {
        queue.defaultMedia = QString::fromUtf8(size.media);
        queue.defaultMediaMm = QSizeF(size.width / 100.0, size.length / 100.0);
        queue.pageLayout = layoutOf(size);
        queue.pageMedia = QByteArray(size.media);
        queue.mediaReported = true;
    }
    return found;
}

// The paper the user saved for the queue (lpoptions media=, in any of its spellings: PWG,
// legacy or PPD names, custom sizes), for a queue that describes none of its own.
const pwg_media_t* savedMedia(const cups_dest_t& destination) {
    const char* saved = cupsGetOption("media", destination.num_options, destination.options);
    if (saved == nullptr) {
        return nullptr;
    }
    // A list names the paper first, then its source or type.
    const QByteArray paper = QByteArray(saved).split(',').first();
    for (const auto look : {pwgMediaForPWG, pwgMediaForLegacy, pwgMediaForPPD}) {
        if (const pwg_media_t* media = look(paper.constData());
            media != nullptr && media->width > 0 && media->length > 0) {
            return media;
        }
    }
    return nullptr;
}

// The page of a queue that names no media of its own: the user's saved paper, else the
// toolkit's page for the queue (A4 where the server describes no printer), with the toolkit's
// margins.
void addToolkitPage(const cups_dest_t& destination, Queue& queue) {
    const QPrinter printer(QPrinterInfo::printerInfo(queue.name), QPrinter::HighResolution);
    queue.pageLayout = printer.pageLayout();
    constexpr double unitsPerMm = 100;
    if (const pwg_media_t* media = savedMedia(destination)) {
        const QSizeF paper(media->width / unitsPerMm, media->length / unitsPerMm);
        queue.pageLayout.setPageSize(
            QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        queue.defaultMedia = QString::fromUtf8(media->pwg);
        queue.defaultMediaMm = paper;
        queue.pageMedia = QByteArray(media->pwg);
        queue.mediaReported = true;
        return;
    }
    queue.defaultMedia = queue.pageLayout.pageSize().name();
    queue.defaultMediaMm = queue.pageLayout.pageSize().size(QPageSize::Millimeter);
    const pwg_media_t* media =
        pwgMediaForSize(static_cast<int>(std::lround(queue.defaultMediaMm.width() * unitsPerMm)),
                        static_cast<int>(std::lround(queue.defaultMediaMm.height() * unitsPerMm)));
    queue.pageMedia = media != nullptr ? QByteArray(media->pwg) : QByteArray();
}

// A destination's options mix the user's saved ones (lpoptions) with what the server says of the
// queue; only the former belong in a job.
bool isJobOption(const char* name) {
    // For example, "printer-state" and "media-default" are dropped, while "media" and "sides"
    // stay.
    const QByteArray option(name);
    for (const char* prefix : {"printer-", "marker-", "device-"}) {
        if (option.startsWith(prefix)) {
            return false;
        }
    }
    return !option.endsWith("-supported") && !option.endsWith("-default");
}

class CupsJob final : public Job {
public:
    CupsJob(Connection http, QString queue, int id)
        : http_(std::move(http)), queue_(std::move(queue)), id_(id) {}

    ~CupsJob() override {
        // Set only once the server has accepted the whole document, so a failed write or finish
        // still leads to a cancel.
        if (finished_) {
            return;
        }
        // The document's request is still open on the job's own connection, so the cancel
        // goes over another one once that is closed.
        http_.reset();
        // Calls httpConnect2 directly because connect() throws, which a destructor must not do.
        // Without a connection the cancel is skipped. The final 0 cancels the job without purging
        // it.
        if (const Connection other{httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                                cupsEncryption(), 1, 30000, nullptr)}) {
            const QByteArray name = queue_.toLocal8Bit();
            cupsCancelJob2(other.get(), name.constData(), id_, 0);
        }
    }

    CupsJob(const CupsJob&) = delete;
    CupsJob& operator=(const CupsJob&) = delete;

    int id() const override { return id_; }
    http_t* connection() const { return http_.get(); }

    void write(const char* data, qint64 size) override {
        // CONTINUE means the server still wants data; any other status ends the transfer.
        if (cupsWriteRequestData(http_.get(), data, static_cast<size_t>(size)) !=
            HTTP_STATUS_CONTINUE) {
            fail(JobError::Kind::Lost, queue_, lastError());
        }
    }

    void finish() override {
        const QByteArray name = queue_.toLocal8Bit();
        const ipp_status_t status = cupsFinishDocument(http_.get(), name.constData());
        // IPP success codes run up to this one, so a job accepted with ignored or conflicting
        // options still counts as finished.
        if (status > IPP_STATUS_OK_CONFLICTING) {
            fail(status == IPP_STATUS_ERROR_INTERNAL ? JobError::Kind::Lost : kindOf(status),
                 queue_, lastError());
        }
        finished_ = true;
    }

private:
    Connection http_;
    QString queue_;
    int id_;
    bool finished_ = false;
};

// What a destination says of its queue: everything but its paper.
Queue described(const cups_dest_t& destination) {
    Queue queue;
    queue.name = QString::fromLocal8Bit(destination.name);
    queue.isDefault = destination.is_default != 0;
    queue.state = stateOf(destination);
    QStringList reasons;
    for (const char* attribute : {"printer-state-reasons", "printer-state-message"}) {
        const QString text = option(destination, attribute);
        if (!text.isEmpty() && text != u"none") {
            reasons << text;
        }
    }
    queue.reasons = reasons.join(QStringLiteral("; "));
    return queue;
}

class CupsJobs final : public PrintJobs {
public:
    Queue queue(const QString& name) override {
        const Connection http = connect();
        const Destination destination = find(http.get(), name);
        Queue queue = described(*destination);
        // Asked for without a name, it is the default whatever the server marks.
        queue.isDefault = queue.isDefault || name.isEmpty();
        if (option(*destination, "printer-is-accepting-jobs") == u"false") {
            fail(JobError::Kind::NotAccepting, queue.name, queue.reasons);
        }
        if (!addMedia(http.get(), destination.get(), queue)) {
            addToolkitPage(*destination, queue);
        }
        return queue;
    }

    std::vector<Queue> queues() override {
        const Connection http = connect();
        const Destinations all(http.get());
        if (all.count == 0 && cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
            fail(JobError::Kind::Unreachable, QString(), lastError());
        }
        std::vector<Queue> queues;
        for (int i = 0; i < all.count; ++i) {
            // An instance is the user's saved options under another name, not a queue a job
            // can be created on by that name.
            if (all.dests[i].instance == nullptr) {
                queues.push_back(described(all.dests[i]));
            }
        }
        return queues;
    }

    std::unique_ptr<Job> create(const Queue& queue, const JobRequest& request) override {
        Connection http = connect();
        const Destination destination = find(http.get(), queue.name);
        // The queue's saved options first, then the caller's over them, as lp does.
        cups_option_t* options = nullptr;
        int count = 0;
        for (int i = 0; i < destination->num_options; ++i) {
            const cups_option_t& saved = destination->options[i];
            if (isJobOption(saved.name)) {
                // Adding may move the array and returns the new count, so both are updated on each
                // call.
                count = cupsAddOption(saved.name, saved.value, count, &options);
            }
        }
        for (const auto& [name, value] : request.options) {
            // A name already present has its value replaced: a saved "sides" gives way to the
            // caller's.
            count = cupsAddOption(name.constData(), value.constData(), count, &options);
        }
        const QByteArray title = request.title.toUtf8();
        const int id =
            cupsCreateJob(http.get(), destination->name, title.constData(), count, options);
        // CUPS returns 0 when no job was made, so there is nothing to cancel, only the options to
        // free.
        if (id <= 0) {
            cupsFreeOptions(count, options);
            fail(kindOf(cupsLastError()), queue.name, lastError());
        }
        cupsFreeOptions(count, options);
        // The connection now belongs to the job, so later calls must reach it through
        // job->connection().
        auto job = std::make_unique<CupsJob>(std::move(http), queue.name, id);
        // From here the job exists: a failure cancels it as `job` goes.
        if (cupsStartDocument(job->connection(), destination->name, id, title.constData(),
                              CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
            fail(JobError::Kind::Lost, queue.name, lastError());
        }
        return job;
    }
};

} // namespace

std::unique_ptr<PrintJobs> makeCupsJobs() {
    return std::make_unique<CupsJobs>();
}

} // namespace platform::print
