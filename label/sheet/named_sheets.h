#pragma once

#include <QSizeF>
#include <QString>

#include <optional>
#include <span>

namespace label {

struct NamedSheet {
    const char* name;
    double width; // portrait, in millimetres
    double height;
};

// The page sizes known by name.
std::span<const NamedSheet> namedSheets();

// The portrait size of the sheet of that name, in any letter case; nothing when unknown.
std::optional<QSizeF> namedSheetSize(const QString& name);

// The names, as NAME|NAME|…, for messages.
QString namedSheetList();

} // namespace label
