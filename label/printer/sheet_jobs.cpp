#include "label/printer/sheet_jobs.h"

#include "label/jobs/job_devices.h"
#include "label/jobs/job_title.h"
#include "label/jobs/paper_names.h"
#include "label/printer/print_module.h"
#include "platform/print/print_jobs.h"

#include <QCoreApplication>

#include <utility>

namespace label {

namespace {

using platform::print::JobError;

QString mm(double length) {
    return QString::number(length, 'g', 6);
}

} // namespace

SheetJobs::SheetJobs(QString modulePath) : modulePath_(std::move(modulePath)) {}

SheetJobs::~SheetJobs() = default;

platform::print::PrintJobs& SheetJobs::jobs() {
    if (!jobs_) {
        jobs_ = loadPrintJobs(modulePath_);
    }
    return *jobs_;
}

SheetJobs::Queues SheetJobs::queues() {
    Queues listed;
    try {
        for (const platform::print::Queue& queue : jobs().queues()) {
            listed.names << queue.name;
            if (queue.isDefault) {
                listed.defaultName = queue.name;
            }
        }
    } catch (const JobError& error) {
        failPrinting(describeJobError(error));
    }
    return listed;
}

QString SheetJobs::paperWarning(const QString& queue, const SheetRequest& request) {
    platform::print::Queue found;
    try {
        found = jobs().queue(queue);
    } catch (const JobError& error) {
        failPrinting(describeJobError(error));
    }
    // A queue that names no paper (a raw one) prints whatever is sent on whatever it holds.
    if (!found.mediaReported || label::jobs::sameSize(found.defaultMediaMm, request.page)) {
        return {};
    }
    const QString stock = QString::fromUtf8(label::jobs::sheetOptions(request).front().second);
    return QStringLiteral("プリンター「%1」の用紙は %2（%3 × %4 mm）ですが、このシートは %5"
                          "（%6 × %7 mm）の用紙に拡大・縮小なしで印刷されます。プリンターに "
                          "%5 の用紙を入れてから印刷してください。")
        .arg(found.name, found.defaultMedia, mm(found.defaultMediaMm.width()),
             mm(found.defaultMediaMm.height()), stock, mm(request.page.width()),
             mm(request.page.height()));
}

int SheetJobs::print(const QString& queue, const SheetDocument& document) {
    notice_.clear();
    // Refused before the server hears of it, so that no job is left to cancel.
    if (const std::optional<QString> problem = documentProblem(document)) {
        failPrinting(*problem);
    }
    // The server would name a job "Untitled" rather than keep a title it cannot hold.
    QString title = label::jobs::fittedJobTitle(document.title);
    if (title.isEmpty()) {
        title = QCoreApplication::applicationName();
    }
    try {
        const platform::print::Queue found = jobs().queue(queue);
        // Streamed into the job as the pages are written; the job is created with the first
        // byte and cancelled unless it is finished.
        label::jobs::StreamedJob job(jobs(), found,
                                     {title, label::jobs::sheetOptions(document.request)},
                                     [] { return false; });
        const bool written = writeSheetDocument(document, job);
        if (job.failure()) {
            throw *job.failure();
        }
        if (!written) {
            failPrinting(
                QStringLiteral("印刷データを作成できませんでした。空きメモリーを確認してから、") +
                printAgain());
        }
        const int id = job.finish();
        notice_ = heldJobNotice(found);
        return id;
    } catch (const JobError& error) {
        failPrinting(describeJobError(error));
    }
}

QString SheetJobs::takeNotice() {
    return std::exchange(notice_, {});
}

} // namespace label
