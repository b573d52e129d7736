#include "label/printer/sheet_jobs.h"

#include "platform/print/print_jobs.h"

#include <utility>

namespace label {

// Placeholders until the print module lists its queues.
SheetJobs::SheetJobs(QString modulePath) : modulePath_(std::move(modulePath)) {}

SheetJobs::~SheetJobs() = default;

SheetJobs::Queues SheetJobs::queues() {
    return {};
}

QString SheetJobs::paperWarning(const QString& /*queue*/, const SheetRequest& /*request*/) {
    return {};
}

int SheetJobs::print(const QString& /*queue*/, const SheetDocument& /*document*/) {
    return 0;
}

} // namespace label
