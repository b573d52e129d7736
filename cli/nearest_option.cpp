/*
 * Builds the message for a mistyped option, suggesting the declared names closest to it. The
 * search runs on bare names, keeps those tied at the smallest edit distance within a limit that
 * grows with the typed length, and leaves the dashes to be added last. The wording then depends on
 * whether none, one or several names are left.
 */
#include "cli/nearest_option.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace cli {

namespace {

// Edits between the two names, a swap of neighbours counting as one (optimal string alignment).
qsizetype editDistance(const QString& a, const QString& b) {
    const qsizetype rows = a.size() + 1;
    const qsizetype columns = b.size() + 1;
    std::vector<qsizetype> d(static_cast<std::size_t>(rows * columns));
    const auto at = [&](qsizetype i, qsizetype j) -> qsizetype& {
        return d[static_cast<std::size_t>(i * columns + j)];
    };
    // at(i, j) is the cost of turning the first i letters of a into the first j of b, so against
    // an empty name it is the length itself.
    for (qsizetype i = 0; i < rows; ++i) {
        at(i, 0) = i;
    }
    for (qsizetype j = 0; j < columns; ++j) {
        at(0, j) = j;
    }
    for (qsizetype i = 1; i < rows; ++i) {
        for (qsizetype j = 1; j < columns; ++j) {
            const qsizetype changed = a[i - 1] == b[j - 1] ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + changed});
            // For "jbos" and "jobs" this takes at(1, 1) + 1 = 1. Without it the swap would cost
            // two changes, over the limit of 1 for four letters.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
            }
        }
    }
    return at(rows - 1, columns - 1);
}

QString dashed(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

} // namespace

QStringList nearestOptions(const QString& typed, const QStringList& names) {
    if (typed.size() < 2) {
        return {};
    }
    // One slip in a short name, more in a long one; never so many that the name is another word.
    const qsizetype allowed = std::clamp<qsizetype>(typed.size() / 4, 1, 3);
    const QString folded = typed.toLower();
    // One past the limit, so the first name within it always becomes the best. "bakground" has 9
    // letters, so 9 / 4 allows 2 edits.
    qsizetype best = allowed + 1;
    QStringList nearest;
    for (const QString& name : names) {
        // A one-letter name is a single change and a single removal from many two-letter slips, so
        // it would be suggested for almost anything short.
        if (name.size() < 2) {
            continue;
        }
        const qsizetype distance = editDistance(folded, name.toLower());
        if (distance > allowed) {
            continue;
        }
        if (distance < best) {
            best = distance;
            nearest = {name};
        } else if (distance == best && !nearest.contains(name)) {
            nearest << name;
        }
    }
    return nearest;
}

QString unknownOptionMessage(const QString& typed, const QStringList& names) {
    QStringList meant = nearestOptions(typed, names);
    std::transform(meant.begin(), meant.end(), meant.begin(), dashed);
    if (meant.isEmpty()) {
        return QCoreApplication::translate("NearestOption", "unknown option %1").arg(dashed(typed));
    }
    // Both names go into one arg call, so a "%2" inside the typed name is not taken for a
    // placeholder.
    if (meant.size() == 1) {
        return QCoreApplication::translate("NearestOption", "unknown option %1; did you mean %2?")
            .arg(dashed(typed), meant.front());
    }
    return QCoreApplication::translate("NearestOption",
                                       "unknown option %1; did you mean one of %2?")
        .arg(dashed(typed), meant.join(QStringLiteral(", ")));
}

} // namespace cli
