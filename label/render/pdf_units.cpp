/*
 * Judges a painter by its engine type and its device's resolution.
 */
#include "label/render/pdf_units.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace label::pdf_units {

namespace {

constexpr int finestRoundedDpi = 1200;

} // namespace

bool writesPdf(const QPainter& painter) {
    // An inactive painter has no engine and counts as not PDF.
    const QPaintEngine* engine = painter.paintEngine();
    return engine != nullptr && engine->type() == QPaintEngine::Pdf;
}

bool wholeUnitsFineEnough(const QPainter& painter) {
    // Tested first, so device() is never null here.
    return writesPdf(painter) && painter.device()->logicalDpiX() >= finestRoundedDpi &&
           painter.device()->logicalDpiY() >= finestRoundedDpi;
}

} // namespace label::pdf_units
