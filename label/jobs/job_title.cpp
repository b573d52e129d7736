/*
 * Strips control characters from a print job's title and, where its UTF-8 is still too long, cuts
 * it between whole graphemes.
 */
#include "label/jobs/job_title.h"

#include <QTextBoundaryFinder>

namespace label::jobs {

QString withoutControls(const QString& title) {
    QString kept;
    kept.reserve(title.size());
    for (const QChar c : title) {
        if (c.category() != QChar::Other_Control) {
            kept.append(c);
        }
    }
    return kept;
}

QString fittedJobTitle(const QString& title) {
    QString kept = withoutControls(title);
    if (kept.toUtf8().size() <= maxJobTitleBytes) {
        return kept;
    }
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, kept);
    qsizetype end = 0;
    qsizetype bytes = 0;
    for (qsizetype next = characters.toNextBoundary(); next != -1;
         next = characters.toNextBoundary()) {
        // Only the new grapheme is encoded. At 254 bytes a three-byte kana makes 257, over 255, so
        // end stays in front of it; if even the first is too long, the title comes out empty.
        bytes += QStringView(kept).sliced(end, next - end).toUtf8().size();
        if (bytes > maxJobTitleBytes) {
            break;
        }
        end = next;
    }
    return kept.left(end);
}

} // namespace label::jobs
