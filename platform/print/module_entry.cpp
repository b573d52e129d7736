#include "qt_printer.h"

#include <type_traits>

// The only symbol the module exports; its name is platform::makePrinterSymbol.
extern "C" __attribute__((visibility("default"))) platform::Printer* velmora_make_printer_v1() {
    return new platform::QtPrinter;
}

static_assert(std::is_same_v<decltype(&velmora_make_printer_v1), platform::MakePrinter>);
