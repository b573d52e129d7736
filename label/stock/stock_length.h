#pragma once

#include <QStringView>

#include <optional>

namespace label::stock {

// A length of the template format in millimetres: a number followed by pt, in, mm, cm or pc,
// or a bare number of points (1/72 in). Nothing for anything else, negative lengths included.
std::optional<double> lengthInMm(QStringView text);

} // namespace label::stock
