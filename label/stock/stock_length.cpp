/*
 * Reads a length by looking for a known unit at the end of the text and multiplying the number
 * before it by that unit's millimetres; "1 in" and a bare "72" both give 25.4.
 */
#include "stock_length.h"

#include <QString>

#include <array>
#include <cmath>
#include <utility>

namespace label::stock {

namespace {

constexpr double mmPerInch = 25.4;
constexpr double mmPerPoint = mmPerInch / 72;

constexpr std::array<std::pair<const char16_t*, double>, 5> units{{
    {u"pt", mmPerPoint},
    {u"in", mmPerInch},
    {u"mm", 1.0},
    {u"cm", 10.0},
    {u"pc", 12 * mmPerPoint},
}};

} // namespace

std::optional<double> lengthInMm(QStringView text) {
    const QStringView trimmed = text.trimmed();
    double factor = mmPerPoint;
    QStringView number = trimmed;
    for (const auto& [unit, mm] : units) {
        if (trimmed.endsWith(QStringView(unit), Qt::CaseInsensitive)) {
            // Each unit in the table has two characters; one of another length would need this cut
            // changed.
            number = trimmed.chopped(2).trimmed();
            factor = mm;
            break;
        }
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value * factor;
}

} // namespace label::stock
