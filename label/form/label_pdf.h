#pragma once

#include "label/render/drawn_label.h"

#include <QByteArray>
#include <QString>

namespace label {

// The label alone on a page of one label (labelPages()), drawn by the sheet writer as shapes
// and text: the page `velmora-label --sheet label` writes for the same label. Throws
// platform::Failure when the page cannot be laid out or written.
QByteArray labelPdf(const DrawnLabel& label, const QString& title);

// Saves labelPdf() at exactly the path the user chose, titled by the file's name as the
// renderer titles its own, through the same checks and atomic write as the bitmap: nothing
// half-written is left. Throws platform::Failure naming the path and what to do.
void saveLabelPdf(const DrawnLabel& label, const QString& path);

} // namespace label
