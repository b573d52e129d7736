#pragma once

#include "label/printer/sheet_document.h"
#include "label/sheet/sheet_request.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace platform::print {
class PrintJobs;
}

namespace label {

// The print server as the editor's sheet dialog sees it: its queues, and sheet documents sent
// to one of them. The print module is loaded on first use. Every failure is a
// platform::Failure with a Japanese description of what failed and what to do.
class SheetJobs {
public:
    explicit SheetJobs(QString modulePath);
    ~SheetJobs();
    SheetJobs(const SheetJobs&) = delete;
    SheetJobs& operator=(const SheetJobs&) = delete;

    struct Queues {
        QStringList names;   // as the server lists them
        QString defaultName; // empty when the server has no default
    };
    // Asked of the server each time; the default is the one lp would choose (LPDEST, PRINTER,
    // the user's lpoptions, the server's). A server without queues lists none.
    Queues queues();

    // What the user is to know before `request` is printed on `queue`, in Japanese: the
    // queue's paper is not the stock's. Empty when it is, or when the queue reports none (a raw
    // queue). An empty `queue` is the default, as for print().
    QString paperWarning(const QString& queue, const SheetRequest& request);

    // Sends the document, on the stock's paper (media=, as the renderer's sheet jobs name it)
    // with no scaling, titled with its title as the server can keep it (fittedJobTitle()); an
    // empty `queue` is the default as lp chooses it.
    // A document that cannot be drawn (documentProblem()) is refused before the server hears of
    // it. The id the server gave the job.
    int print(const QString& queue, const SheetDocument& document);

    // What the user is to know of the last job print() sent, in Japanese, once: the queue is
    // stopped and holds it. Empty when there is nothing to tell.
    QString takeNotice();

private:
    platform::print::PrintJobs& jobs();

    QString modulePath_;
    std::unique_ptr<platform::print::PrintJobs> jobs_;
    QString notice_; // not yet told
};

} // namespace label
