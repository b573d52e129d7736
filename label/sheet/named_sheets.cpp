/*
 * One table of paper sizes feeds the list, the lookup by name and the text for messages, so an
 * entry added there reaches all three.
 */
#include "label/sheet/named_sheets.h"

#include <QStringList>

#include <array>

namespace label {

namespace {

constexpr std::array sheets{
    NamedSheet{"A4", 210, 297},
    NamedSheet{"A5", 148, 210},
    NamedSheet{"Letter", 215.9, 279.4},
    NamedSheet{"Legal", 215.9, 355.6},
};

} // namespace

// The span views a constant with static storage, so it stays valid after the call.
std::span<const NamedSheet> namedSheets() {
    return sheets;
}

std::optional<QSizeF> namedSheetSize(const QString& name) {
    for (const NamedSheet& sheet : sheets) {
        if (name.compare(QLatin1String(sheet.name), Qt::CaseInsensitive) == 0) {
            return QSizeF(sheet.width, sheet.height);
        }
    }
    return std::nullopt;
}

QString namedSheetList() {
    QStringList names;
    for (const NamedSheet& sheet : sheets) {
        names << QString::fromLatin1(sheet.name);
    }
    return names.join(u'|');
}

} // namespace label
