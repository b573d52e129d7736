#include "platform/print/cups_jobs.h"
#include "platform/print/qt_printer.h"

#include <type_traits>

// The only symbols the module exports; their names are platform::makePrinterSymbol and
// platform::print::makePrintJobsSymbol.
extern "C" __attribute__((visibility("default"))) platform::Printer* velmora_make_printer_v2() {
    return new platform::QtPrinter;
}

extern "C" __attribute__((visibility("default"))) platform::print::PrintJobs*
velmora_make_print_jobs_v1() {
    return platform::print::makeCupsJobs().release();
}

static_assert(std::is_same_v<decltype(&velmora_make_printer_v2), platform::MakePrinter>);
static_assert(
    std::is_same_v<decltype(&velmora_make_print_jobs_v1), platform::print::MakePrintJobs>);
