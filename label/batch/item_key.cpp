#include "label/batch/label_order.h"

// Apart from the drawing, so that what reads the CSV header needs nothing that draws.
namespace cli {

QString itemKey(label::TextItem item) {
    switch (item) {
    case label::TextItem::Number:
        return QStringLiteral("number");
    case label::TextItem::Line1:
        return QStringLiteral("line1");
    case label::TextItem::Line2:
        return QStringLiteral("line2");
    case label::TextItem::Line3:
        return QStringLiteral("line3");
    }
    return {};
}

} // namespace cli
