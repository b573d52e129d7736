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
    // Asked of the server each time.
    Queues queues();

    // What the user is to know before `request` is printed on `queue`, in Japanese: the
    // queue's paper is not the stock's. Empty when it is, or when the queue reports none.
    QString paperWarning(const QString& queue, const SheetRequest& request);

    // Sends the document, on the stock's paper with no scaling; the id the server gave the job.
    int print(const QString& queue, const SheetDocument& document);

private:
    platform::print::PrintJobs& jobs();

    QString modulePath_;
    std::unique_ptr<platform::print::PrintJobs> jobs_;
};

} // namespace label
