#include "printer.h"

#include "failure.h"

namespace platform {

// Placeholder until the CUPS-backed printer lands.
struct QtPrinter::Document {};

QtPrinter::QtPrinter() = default;
QtPrinter::~QtPrinter() = default;

void QtPrinter::paintPicture(const QImage& /*picture*/, float /*xTwips*/, float /*yTwips*/) {
    throw Failure(Failure::Printer, QStringLiteral("印刷できませんでした。"));
}

void QtPrinter::endDoc() {}

} // namespace platform
