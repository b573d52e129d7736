/*
 * Translates between paper sizes in millimetres and the media names of print jobs, in both
 * directions. Names are looked up among the named sheets first, and a size written into the name
 * is the fallback. withAskedPaper() puts the user's paper into the queue, and labelOptions() and
 * labelFits() then work from that queue.
 */
#include "label/jobs/paper_names.h"

#include "label/render/label_layout.h"
#include "label/sheet/named_sheets.h"

#include <QPageSize>
#include <QRegularExpression>
#include <QString>

#include <cmath>

namespace label::jobs {

using platform::print::Queue;

namespace {

// Two decimals and always a point, whatever the locale: 100 by 50 gives "Custom.100.00x50.00mm",
// which mediaSize() can read back.
QByteArray customMedia(QSizeF mm) {
    const auto side = [](double value) { return QByteArray::number(value, 'f', 2); };
    return "Custom." + side(mm.width()) + 'x' + side(mm.height()) + "mm";
}

} // namespace

bool sameSize(QSizeF a, QSizeF b) {
    constexpr double slackMm = 1;
    const auto near = [](QSizeF p, QSizeF q) {
        return std::abs(p.width() - q.width()) <= slackMm &&
               std::abs(p.height() - q.height()) <= slackMm;
    };
    // Both sides must agree in the same orientation: 210 x 297 matches 297 x 210, but 210 x 210
    // does not.
    return near(a, b) || near(a, b.transposed());
}

namespace {

// The paper a page is printed on: a named sheet's name, whichever way it lies, or its size.
QByteArray mediaOf(QSizeF page) {
    // Much tighter than sameSize(): this chooses the name sent with the job, so a page merely
    // close to a named sheet keeps its own custom size.
    constexpr double slackMm = 0.01;
    for (const label::NamedSheet& sheet : label::namedSheets()) {
        const QSizeF named(sheet.width, sheet.height);
        for (const QSizeF side : {named, named.transposed()}) {
            if (std::abs(side.width() - page.width()) < slackMm &&
                std::abs(side.height() - page.height()) < slackMm) {
                return sheet.name;
            }
        }
    }
    return customMedia(page);
}

} // namespace

std::optional<QByteArray>
askedMedia(const std::vector<std::pair<QByteArray, QByteArray>>& options) {
    std::optional<QByteArray> media;
    for (const auto& [name, value] : options) {
        if (name == "media") {
            // Later entries overwrite earlier ones. A value may be a comma list, of which the
            // first part counts as the paper: "A4,Tray2" gives "A4". An empty value yields an
            // empty name, not nullopt.
            media = value.split(',').first();
        }
    }
    return media;
}

namespace {

// The size a media name gives, where it says one: a sheet's name, a PWG name that ends in its
// size ("na_letter_8.5x11in") or a custom size ("Custom.100x50mm").
std::optional<QSizeF> mediaSize(const QByteArray& media) {
    if (std::optional<QSizeF> named = label::namedSheetSize(QString::fromUtf8(media))) {
        return named;
    }
    // The size must follow a dot or underscore and end the name. The leftmost match wins, so
    // "Custom.100.00x50.00mm" gives 100.00, not the 00 after the second dot.
    static const QRegularExpression sized(
        QStringLiteral(R"([._](\d+(?:\.\d+)?)x(\d+(?:\.\d+)?)(mm|in)$)"));
    const QRegularExpressionMatch match = sized.match(QString::fromUtf8(media));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // Inches become millimetres: 8.5x11in gives 215.9 by 279.4.
    const double unit = match.captured(3) == u"in" ? 25.4 : 1.0;
    return QSizeF(match.captured(1).toDouble() * unit, match.captured(2).toDouble() * unit);
}

} // namespace

bool sameMedia(const QByteArray& media, QSizeF page) {
    const std::optional<QSizeF> size = mediaSize(media);
    // A name that gives no size can only match by its text, ignoring case, against the name
    // mediaOf() would send for this page.
    return size ? sameSize(*size, page) : media.compare(mediaOf(page), Qt::CaseInsensitive) == 0;
}

std::vector<std::pair<QByteArray, QByteArray>> sheetOptions(const label::SheetRequest& sheet) {
    return {{"media", mediaOf(sheet.page)}, {"print-scaling", "none"}};
}

std::vector<std::pair<QByteArray, QByteArray>> labelOptions(const Queue& queue) {
    std::vector<std::pair<QByteArray, QByteArray>> options;
    // A queue without a paper name gets no media option, rather than an empty one.
    if (!queue.pageMedia.isEmpty()) {
        options.emplace_back("media", queue.pageMedia);
    }
    options.emplace_back("print-scaling", "none");
    return options;
}

Queue withAskedPaper(Queue queue, const std::vector<std::pair<QByteArray, QByteArray>>& options) {
    const std::optional<QByteArray> asked = askedMedia(options);
    // An option without a readable size leaves the queue unchanged, just as no media option does.
    const std::optional<QSizeF> size = asked ? mediaSize(*asked) : std::nullopt;
    if (!size) {
        return queue;
    }
    // ExactMatch keeps the asked size from being swapped for a standard size that is merely close.
    queue.pageLayout.setPageSize(
        QPageSize(*size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    queue.defaultMedia = QString::fromUtf8(*asked);
    // labelOptions() reads this field, so the job asks for the same paper the layout now has.
    queue.pageMedia = *asked;
    return queue;
}

// The printable area is the page less its margins, compared in the layout's own orientation only;
// an exact fit counts.
bool labelFits(const Queue& queue) {
    const QRectF printable = queue.pageLayout.paintRect(QPageLayout::Millimeter);
    return printable.width() >= label::naturalWidthMm &&
           printable.height() >= label::naturalHeightMm;
}

} // namespace label::jobs
