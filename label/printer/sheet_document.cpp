#include "label/printer/sheet_document.h"

namespace label {

// Placeholders until the documents are drawn by the sheet writer.
int documentPages(const SheetDocument& /*document*/) {
    return 0;
}

void saveSheetDocument(const SheetDocument& /*document*/, const QString& /*path*/) {}

} // namespace label
