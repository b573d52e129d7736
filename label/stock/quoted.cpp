#include "label/stock/quoted.h"

#include <QCoreApplication>

namespace label::stock {

namespace {

// Called qualified, so that the translation tools file each text under the context it is
// looked up in.
struct QuotedTexts {
    Q_DECLARE_TR_FUNCTIONS(Quoted)
};

} // namespace

QString quoted(QStringView text) {
    if (text.size() <= quotedAtMost) {
        return text.toString();
    }
    // Not through the middle of a surrogate pair.
    qsizetype cut = quotedAtMost;
    if (text[cut - 1].isHighSurrogate()) {
        --cut;
    }
    return text.left(cut).toString() + QChar(0x2026);
}

QString quotedList(const QStringList& names, qsizetype shown) {
    QStringList parts;
    for (qsizetype i = 0; i < names.size() && i < shown; ++i) {
        parts << quoted(names[i]);
    }
    QString list = parts.join(QStringLiteral(", "));
    if (names.size() > shown) {
        list += QuotedTexts::tr(" and %1 more").arg(names.size() - shown);
    }
    return list;
}

} // namespace label::stock
