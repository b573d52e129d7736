#include "pdf_tail_filter.h"

#include "pdf_subset_names.h"

#include <utility>

namespace label {

PdfTailFilter::PdfTailFilter(QIODevice& sink) : sink_(sink) {}

void PdfTailFilter::passOn() {
    holding_ = false;
    if (!held_.isEmpty()) {
        const QByteArray held = std::exchange(held_, {});
        writeData(held.constData(), held.size());
    }
}

void PdfTailFilter::holdTail() {
    holding_ = true;
}

qint64 PdfTailFilter::readData(char*, qint64) {
    return -1;
}

qint64 PdfTailFilter::writeData(const char* data, qint64 size) {
    if (failed_) {
        return -1;
    }
    if (holding_) {
        held_.append(data, size);
        return size;
    }
    if (sink_.write(data, size) != size) {
        failed_ = true;
        return -1;
    }
    passed_ += size;
    return size;
}

bool PdfTailFilter::finish() {
    if (failed_) {
        return false;
    }
    const QByteArray tail = tailWithSubsetBaseFonts(held_, passed_).value_or(held_);
    held_.clear();
    failed_ = sink_.write(tail) != tail.size();
    return !failed_;
}

} // namespace label
