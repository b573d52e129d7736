#include "fonts.h"

#include <QFont>
#include <QFontInfo>
#include <QStringList>

namespace platform::fonts {

namespace {

const QString labelFaceName = QStringLiteral("LCARS");
const QString numberFaceName = QStringLiteral("ＭＳ Ｐゴシック");

// The condensed free face in which the default texts fit their room on the bar.
const QString labelFaceSubstitute = QStringLiteral("OSP-DIN");

bool isInstalled(const QString& family) {
    // QFontInfo tells which face really answers; a family list can claim names it maps away.
    return QFontInfo(QFont(family)).family().compare(family, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList japaneseGothic() {
    return {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
            QStringLiteral("Noto Sans CJK JP")};
}

void installSubstitutions() {
    if (!isInstalled(labelFaceName)) {
        QFont::insertSubstitutions(labelFaceName,
                                   QStringList{labelFaceSubstitute} + japaneseGothic());
    }
    if (!isInstalled(numberFaceName)) {
        QFont::insertSubstitutions(numberFaceName, japaneseGothic());
    }
}

QString labelFamily() {
    return QFontInfo(QFont(labelFaceName)).family();
}

} // namespace platform::fonts
