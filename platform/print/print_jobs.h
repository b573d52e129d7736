#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// Print jobs on the print server, for a program that makes its own documents: find a queue,
// create a job on it and stream a PDF into it. The print module implements it; a caller loads
// it with printModuleEntry(path, makePrintJobsSymbol) and words the failures in its own
// language.
namespace platform::print {

// Why nothing was printed. What the server said is in `detail`, as it said it.
struct JobError {
    enum class Kind {
        NoPrinter,    // the server has no queue at all
        NoDefault,    // queues, but none is the default and none was named
        UnknownQueue, // the named queue is not there
        NotAccepting, // the queue refuses jobs
        Unreachable,  // no print server answers
        Refused,      // the server refused the job, for example an option value it does not know
        Lost,         // the connection failed while the document was sent
        Interrupted,  // the caller stopped the job
    };
    Kind kind;
    QString queue;
    QString detail;
};

struct Queue {
    enum class State { Idle, Processing, Stopped };

    QString name;
    bool isDefault = false; // the one `lp` prints on when no queue is named
    State state = State::Idle;
    QString reasons; // the server's state reasons and message, when it gives any
    // The paper, only from queue(): listing every queue's would ask the server once a queue.
    QString defaultMedia;  // the media the queue prints on unless told, by its PWG name
    QSizeF defaultMediaMm; // its size, portrait
    // Whether the queue or the user's saved options name that paper; a queue that describes no
    // printer (a raw queue) names none, and the paper above is the toolkit's A4.
    bool mediaReported = false;
    QPageLayout pageLayout; // that paper and its printable area, as the editor's 「印刷」 uses
    QByteArray pageMedia;   // the PWG name of that paper, for a job's media=
};

struct JobRequest {
    QString title;
    // As `lp -o NAME=VALUE` takes them; they override the queue's saved options.
    std::vector<std::pair<QByteArray, QByteArray>> options;
};

// A job created on a queue and open for its one PDF document. Destroyed before finish() it is
// cancelled on the server, so a failure anywhere leaves no half-sent job behind.
class Job {
public:
    virtual ~Job() = default;
    virtual int id() const = 0;
    // Each throws JobError.
    virtual void write(const char* data, qint64 size) = 0;
    virtual void finish() = 0;
};

class PrintJobs {
public:
    virtual ~PrintJobs() = default;
    // The queue of that name, or with an empty name the default destination as `lp` chooses
    // it (LPDEST, PRINTER, the user's lpoptions, the server's default). Throws JobError.
    virtual Queue queue(const QString& name) = 0;
    // Every queue of the server, in its order, with the default marked as `lp` chooses it, but
    // without their paper (ask queue() for that of one). Empty when the server has none.
    // Throws JobError.
    virtual std::vector<Queue> queues() = 0;
    // Creates the job and opens its document. Throws JobError.
    virtual std::unique_ptr<Job> create(const Queue& queue, const JobRequest& request) = 0;
};

// The module's entry point: a new connection to the print server, owned by the caller. The
// name carries the version of these interfaces, so that a module built against another version
// is refused when loaded instead of misbehaving when called.
using MakePrintJobs = PrintJobs* (*)();
inline constexpr char makePrintJobsSymbol[] = "velmora_make_print_jobs_v2";

} // namespace platform::print
