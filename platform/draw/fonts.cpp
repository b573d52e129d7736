#include "platform/draw/fonts.h"

#include <QFont>
#include <QFontInfo>
#include <QStringList>

namespace platform::fonts {

namespace {

const QString labelFaceName = QStringLiteral("LCARS");
const QString numberFaceName = QStringLiteral("ＭＳ Ｐゴシック");

// The condensed free face in which the default texts fit their room on the bar.
const QString labelFaceSubstitute = QStringLiteral("OSP-DIN");

} // namespace

QStringList japaneseGothic() {
    return {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
            QStringLiteral("Noto Sans CJK JP")};
}

std::vector<QStringList> labelFontRequests() {
    return {QStringList{labelFaceName, labelFaceSubstitute} + japaneseGothic(),
            QStringList{numberFaceName} + japaneseGothic()};
}

// Substitutes are only tried after the named face itself, so an installed face still wins;
// not asking first spares the start-up a font lookup that fails.
void installSubstitutions() {
    for (const QStringList& request : labelFontRequests()) {
        QFont::insertSubstitutions(request.front(), request.mid(1));
    }
}

QString labelFamily() {
    return QFontInfo(QFont(labelFaceName)).family();
}

} // namespace platform::fonts
