#include "platform/print/cups_jobs.h"

#include <type_traits>

// The only symbol the module exports; its name is platform::print::makePrintJobsSymbol.
extern "C" __attribute__((visibility("default"))) platform::print::PrintJobs*
velmora_make_print_jobs_v2() {
    return platform::print::makeCupsJobs().release();
}

static_assert(
    std::is_same_v<decltype(&velmora_make_print_jobs_v2), platform::print::MakePrintJobs>);
