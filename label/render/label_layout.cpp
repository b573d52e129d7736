/*
 * Builds the starting texts in TextItem order, which textOf() relies on when it indexes by enum
 * value.
 */
#include "label/render/label_layout.h"

namespace label {

LabelTexts defaultTexts() {
    return {
        QStringLiteral("954"),
        QStringLiteral("AUXILIARY SYSTEMS 32-2398"),
        QStringLiteral("CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR TO BE. A STITCH IN"),
        QStringLiteral("TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM."),
    };
}

LabelTexts startupTexts() {
    LabelTexts texts = defaultTexts();
    textOf(texts, TextItem::Line3) += QStringLiteral("\r\n");
    return texts;
}

} // namespace label
