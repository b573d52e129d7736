#pragma once

#include "platform/print/print_jobs.h"

#include <QString>

#include <memory>

// The print module as the editor meets it: loaded on first use, its failures told in Japanese
// with what to do, so that 「印刷」 and the sheet dialog word them alike.
namespace label {

// The print server's jobs from the module at `path`. Throws platform::Failure (Printer) when
// the module cannot be loaded; the next call tries again.
std::unique_ptr<platform::print::PrintJobs> loadPrintJobs(const QString& path);

// What went wrong with the job or its queue, and what to do.
QString describeJobError(const platform::print::JobError& error);

// Throws the printer's platform::Failure with that description.
[[noreturn]] void failPrinting(const QString& description);

// What the server said, in brackets, when it said anything.
QString inBrackets(const QString& detail);

// The closing advice of every printing failure: try 「印刷」 again.
QString printAgain();

// What the user is to know once a job has gone to `queue`: a stopped queue holds it until it is
// started again. Empty when the queue was not stopped.
QString heldJobNotice(const platform::print::Queue& queue);

} // namespace label
