#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace platform::fonts {

// Makes the faces the designs name answer on a system without them: "LCARS" by the condensed
// OSP-DIN, "ＭＳ Ｐゴシック" by a Japanese proportional gothic. A real face, when installed,
// always wins. Needs a QGuiApplication; every renderer of a label calls it once at start, so a
// label gives the same pixels in the editor and in a batch.
void installSubstitutions();

// The faces the designs name, each followed by the faces installSubstitutions lets answer for
// it: what a label asks the font configuration for.
std::vector<QStringList> labelFontRequests();

// Japanese proportional gothic faces, best first, for the user interface and fallbacks.
QStringList japaneseGothic();

// The face that answers for "LCARS".
QString labelFamily();

} // namespace platform::fonts
