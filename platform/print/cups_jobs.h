#pragma once

#include "platform/print/print_jobs.h"

namespace platform::print {

// Print jobs on the CUPS server that the client library is pointed at (CUPS_SERVER,
// client.conf), each on a connection of its own.
std::unique_ptr<PrintJobs> makeCupsJobs();

} // namespace platform::print
