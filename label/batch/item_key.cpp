#include "label/batch/label_order.h"

// Apart from the drawing, so that what reads the CSV header needs nothing that draws.
namespace label::batch {

QString itemKey(label::TextItem item) {
    return QString::fromLatin1(label::layoutOf(item).key);
}

} // namespace label::batch
