#include "platform/draw/pdf_page_box.h"

#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

namespace {

constexpr QByteArrayView boxKey("/MediaBox [");
// Longer than any box the writer writes: an opening without its end this far on is not one.
constexpr qsizetype longestBox = 128;
// Below a hundredth of a point the box is exact already.
constexpr double exact = 0.005;

// `value` with `decimals` places at most, without trailing zeros.
QByteArray compact(double value, int decimals) {
    QByteArray text = QByteArray::number(value, 'f', decimals);
    if (text.contains('.')) {
        while (text.endsWith('0')) {
            text.chop(1);
        }
        if (text.endsWith('.')) {
            text.chop(1);
        }
    }
    return text == "-0" ? QByteArray("0") : text;
}

// The box for a page of `page` points drawn from `top` down, as long as `length` bytes: as
// many places as fit, padded with spaces; nothing when even two places do not fit.
std::optional<QByteArray> exactBox(QSizeF page, double top, qsizetype length) {
    constexpr int mostPlaces = 6;
    constexpr int fewestPlaces = 2;
    for (int places = mostPlaces; places >= fewestPlaces; --places) {
        QByteArray box = "[0 " + compact(top - page.height(), places) + ' ' +
                         compact(page.width(), places) + ' ' + compact(top, places) + ']';
        if (box.size() <= length) {
            box.insert(box.size() - 1, QByteArray(length - box.size(), ' '));
            return box;
        }
    }
    return std::nullopt;
}

// Rewrites the box from its '[' at `open` to its ']' at `close`.
void rewrite(QByteArray& bytes, qsizetype open, qsizetype close, QSizeF page) {
    const QList<QByteArray> numbers = bytes.mid(open + 1, close - open - 1).simplified().split(' ');
    if (numbers.size() != 4) {
        return;
    }
    bool ok[4] = {};
    const double left = numbers[0].toDouble(&ok[0]);
    const double bottom = numbers[1].toDouble(&ok[1]);
    const double width = numbers[2].toDouble(&ok[2]);
    const double top = numbers[3].toDouble(&ok[3]);
    const bool rounded = std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) &&
                         left == 0 && bottom == 0 && std::abs(width - page.width()) <= 1 &&
                         std::abs(top - page.height()) <= 1;
    if (!rounded ||
        (std::abs(width - page.width()) < exact && std::abs(top - page.height()) < exact)) {
        return;
    }
    const qsizetype length = close - open + 1;
    if (const std::optional<QByteArray> box = exactBox(page, top, length)) {
        bytes.replace(open, length, *box);
    }
}

} // namespace

qsizetype exactPageBoxes(QByteArray& bytes, QSizeF pagePoints) {
    qsizetype from = 0;
    for (qsizetype found = bytes.indexOf(boxKey, from); found >= 0;
         found = bytes.indexOf(boxKey, from)) {
        const qsizetype open = found + boxKey.size() - 1;
        const qsizetype close = bytes.indexOf(']', open);
        if (close < 0) {
            if (bytes.size() - found < longestBox) {
                return found; // its end is still to come
            }
            from = open;
            continue;
        }
        if (close - found < longestBox) {
            rewrite(bytes, open, close, pagePoints);
        }
        from = close + 1;
    }
    // The last bytes may be the start of the key.
    for (qsizetype kept = std::min(boxKey.size() - 1, bytes.size() - from); kept > 0; --kept) {
        if (boxKey.startsWith(QByteArrayView(bytes).last(kept))) {
            return bytes.size() - kept;
        }
    }
    return bytes.size();
}

} // namespace platform
