#pragma once

#include "label/sheet/sheet_request.h"
#include "platform/print/print_jobs.h"

#include <QByteArray>
#include <QSizeF>

#include <optional>
#include <utility>
#include <vector>

// The paper a print job asks for by name, and the page a queue prints a label on.
namespace label::jobs {

using JobOptions = std::vector<std::pair<QByteArray, QByteArray>>;

// Whether two sizes in millimetres are the same paper, whichever way it lies, within 1 mm.
bool sameSize(QSizeF a, QSizeF b);

// The paper the user's options ask for, the last one given winning as it does in the job.
std::optional<QByteArray> askedMedia(const JobOptions& options);

// Whether a media name is the paper of a page of that size (in millimetres).
bool sameMedia(const QByteArray& media, QSizeF page);

// A sheet run's job options: its page's paper by name, unscaled.
JobOptions sheetOptions(const label::SheetRequest& sheet);

// A page of one label is the queue's own paper, asked for by name and unscaled, so that the
// server does not fit a page of another paper onto it and shrink the label.
JobOptions labelOptions(const platform::print::Queue& queue);

// The queue as a page of labels is printed on it: on the paper a --print-option media= asks
// for, where its name gives its size, in place of the queue's own, with the queue's margins.
platform::print::Queue withAskedPaper(platform::print::Queue queue, const JobOptions& options);

// Whether a label at natural size fits in the queue's printable area from its corner.
bool labelFits(const platform::print::Queue& queue);

} // namespace label::jobs
