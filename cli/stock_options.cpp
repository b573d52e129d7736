/*
 * Turns the text of the stock options into millimetres, counts, margins or a whole label template,
 * and hands back a message where the text can't be used. Lengths pass through one number reader
 * and AxB texts through one splitter, so units, spaces and limits are treated alike wherever they
 * are used. A template is either worked out from a sheet's figures, each checked before the next
 * step builds on it, or taken from a file or the catalogue. The listing writes template names so
 * that a shell reads each back as one word.
 */
#include "cli/stock_options.h"

#include "cli/stock_file.h"

#include "label/sheet/named_sheets.h"
#include "label/stock/quoted.h"
#include "label/stock/template_catalogue.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRectF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace cli {

namespace {

// Called qualified, so that the translation tools file each text under the context it is
// looked up in.
struct StockOptions {
    Q_DECLARE_TR_FUNCTIONS(StockOptions)
};

// The largest page a PDF reader is required to show, 200 inches.
constexpr double largestLength = 5080;

// Reads with the C locale, so the decimal sign is a point whatever the user's language. "38.1 mm"
// loses its unit, then the space left before it, and gives 38.1. Zero passes, so a caller that
// needs a real extent must refuse it itself.
std::optional<double> millimetres(QString text, bool negativeToo = false) {
    text = text.trimmed();
    if (text.endsWith(u"mm", Qt::CaseInsensitive)) {
        text.chop(2);
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // NaN compares false with everything and would slip through both range tests, hence the
    // separate test for a finite value.
    if (!ok || !std::isfinite(value) || std::abs(value) > largestLength ||
        (value < 0 && !negativeToo)) {
        return std::nullopt;
    }
    return value;
}

// Two figures written AxB, as boxes print sizes and grids.
std::optional<std::pair<QString, QString>> pairOf(const QString& text) {
    // Spaces and units stay with their side: "63.5 x 38.1 mm" gives "63.5 " and " 38.1 mm", which
    // the number readers trim. "3x7x2" gives three parts and is refused; "3x" gives an empty
    // second part, which fails later as a number.
    const QStringList sides = text.split(QRegularExpression(QStringLiteral("[xX×]")));
    if (sides.size() != 2) {
        return std::nullopt;
    }
    return std::pair{sides[0], sides[1]};
}

std::optional<QSizeF> sizeOf(const QString& text) {
    const auto sides = pairOf(text);
    if (!sides) {
        return std::nullopt;
    }
    const auto width = millimetres(sides->first);
    const auto height = millimetres(sides->second);
    if (!width || !height || *width <= 0 || *height <= 0) {
        return std::nullopt;
    }
    return QSizeF(*width, *height);
}

constexpr int mostCells = 10000;

} // namespace

std::variant<SideMargins, QString> sideMargins(const QString& text) {
    const QStringList parts = text.split(u',');
    std::vector<double> values;
    for (const QString& part : parts) {
        const std::optional<double> value = millimetres(part);
        // Negative lengths are already refused by the reader; this only narrows its upper limit
        // for margins. An empty part, as in "5,,5,5", fails here too.
        if (!value || *value > 1000) {
            return StockOptions::tr(
                       "--margin takes lengths in millimetres from 0 to 1000, not \"%1\"")
                .arg(text);
        }
        values.push_back(*value);
    }
    if (values.size() == 1) {
        return SideMargins{values[0], values[0], values[0], values[0]};
    }
    if (values.size() == 4) {
        // Filled by position, so the order of the fields in SideMargins has to stay top, right,
        // bottom, left.
        return SideMargins{values[0], values[1], values[2], values[3]};
    }
    return StockOptions::tr(
               "--margin takes one length for all four sides or four as TOP,RIGHT,BOTTOM,LEFT, "
               "not %1 (\"%2\")")
        .arg(values.size())
        .arg(text);
}

std::variant<QPointF, QString> pageOffset(const QString& text) {
    const QStringList parts = text.split(u',');
    const QString wrong =
        StockOptions::tr("--offset takes X,Y in millimetres (right and down; negative "
                         "left and up), not \"%1\"")
            .arg(text);
    if (parts.size() != 2) {
        return wrong;
    }
    const auto x = millimetres(parts[0], true);
    const auto y = millimetres(parts[1], true);
    if (!x || !y) {
        return wrong;
    }
    return QPointF(*x, *y);
}

// Takes the option's name without its dashes. Text that is no integer, such as "3.5", or one too
// large for an int clears ok and gets the same message as a value out of range.
std::variant<int, QString> countOption(const QString& option, const QString& text, int least,
                                       int most) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < least || value > most) {
        // The user's text is put in last: each chained arg fills the lowest marker left, so a "%2"
        // typed by the user would otherwise be filled by a later one.
        return StockOptions::tr("--%1 takes a whole number from %2 to %3, not \"%4\"")
            .arg(option)
            .arg(least)
            .arg(most)
            .arg(text);
    }
    return value;
}

QString StockFigures::named(const char* option) const {
    const QString key = QLatin1String(option);
    const auto place = places.constFind(key);
    return place == places.constEnd() ? QStringLiteral("--") + key
                                      : QStringLiteral("%1: %2").arg(*place, key);
}

QString StockFigures::placed(const char* option, const QString& message) const {
    const auto place = places.constFind(QLatin1String(option));
    return place == places.constEnd() ? message : QStringLiteral("%1: %2").arg(*place, message);
}

// A known sheet name wins; other text has to be a WxH size with both sides above zero.
std::optional<QSizeF> stockPage(const QString& text) {
    if (const std::optional<QSizeF> named = label::namedSheetSize(text.trimmed())) {
        return named;
    }
    return sizeOf(text);
}

// Stops at the first figure that fails, in the order label size, grid, pitch, cell check, margins,
// fit on the page. The page is taken as the caller gives it.
std::variant<label::stock::StockTemplate, QString> stockFromFigures(const StockFigures& figures) {
    label::stock::StockTemplate stock;
    stock.brand = figures.name;
    stock.page = figures.page;
    const std::optional<QSizeF> cell = sizeOf(figures.labelSize);
    if (!cell) {
        return StockOptions::tr(
                   "%1 takes the label's width and height in millimetres as WxH (for example "
                   "63.5x38.1), not \"%2\"")
            .arg(figures.named("label-size"), label::stock::quoted(figures.labelSize));
    }
    stock.cell = *cell;
    const auto grid = pairOf(figures.labels);
    // Both stay false when the text doesn't split in two, and toInt clears them for a side that is
    // no whole number.
    bool across = false;
    bool down = false;
    label::stock::StockLayout layout;
    if (grid) {
        layout.columns = grid->first.trimmed().toInt(&across);
        layout.rows = grid->second.trimmed().toInt(&down);
    }
    if (!grid || !across || !down || layout.columns < 1 || layout.rows < 1 ||
        layout.cells() > mostCells) {
        return StockOptions::tr(
                   "%1 takes the labels across and down as CxR (for example 3x7, at most %2 "
                   "labels), not \"%3\"")
            .arg(figures.named("labels"))
            .arg(mostCells)
            .arg(label::stock::quoted(figures.labels));
    }
    // Without a pitch the labels touch: the step from one to the next is the label's own size.
    QSizeF pitch = stock.cell;
    if (figures.pitch) {
        const std::optional<QSizeF> given = sizeOf(*figures.pitch);
        if (!given) {
            return StockOptions::tr(
                       "%1 takes the distance from one label to the next across and down in "
                       "millimetres as HxV (for example 66x38.1), not \"%2\"")
                .arg(figures.named("pitch"), label::stock::quoted(*figures.pitch));
        }
        pitch = *given;
    }
    layout.across = pitch.width();
    layout.down = pitch.height();
    // The same check as the catalogue's templates get.
    label::stock::StockTemplate checked = stock;
    checked.layouts = {layout};
    if (const auto problem = label::stock::cellProblem(checked)) {
        // The pitch is blamed only if one was given, since otherwise it came from the label size.
        return figures.placed(problem->atPitch && figures.pitch ? "pitch" : "label-size",
                              problem->message);
    }
    // The last label adds its own size rather than a pitch. For 3x7 labels of 63.5x38.1 at 66x38.1
    // that is 66*2 + 63.5 = 195.5 wide and 38.1*6 + 38.1 = 266.7 high. Centred on 210x297, the
    // corner is at 7.25, 15.15.
    const QSizeF extent(pitch.width() * (layout.columns - 1) + stock.cell.width(),
                        pitch.height() * (layout.rows - 1) + stock.cell.height());
    QPointF corner((stock.page.width() - extent.width()) / 2,
                   (stock.page.height() - extent.height()) / 2);
    // A margin given replaces the centred one of its side.
    const auto margin = [&figures](const char* option, const std::optional<QString>& text,
                                   double& value) -> std::optional<QString> {
        if (!text) {
            return std::nullopt;
        }
        const std::optional<double> given = millimetres(*text);
        if (!given) {
            return StockOptions::tr("%1 takes a length in millimetres, not \"%2\"")
                .arg(figures.named(option), label::stock::quoted(*text));
        }
        value = *given;
        return std::nullopt;
    };
    // ry() and rx() refer into corner, so a margin that is given overwrites that coordinate and a
    // missing one leaves it centred.
    if (auto problem = margin("top-margin", figures.topMargin, corner.ry())) {
        return *problem;
    }
    if (auto problem = margin("left-margin", figures.leftMargin, corner.rx())) {
        return *problem;
    }
    layout.firstCell = corner;
    const QRectF used(corner, extent);
    // A centred grid wider than the page has a negative corner: four columns of the labels above
    // span 261.5 and start at -25.75 on a width of 210. The small allowance keeps rounding in the
    // sums from refusing a grid that ends exactly at the edge.
    if (corner.x() < 0 || corner.y() < 0 || used.right() > stock.page.width() + 1e-9 ||
        used.bottom() > stock.page.height() + 1e-9) {
        return figures.placed(
            "labels",
            StockOptions::tr(
                "%1 x %2 labels of %3 x %4 mm at a pitch of %5 x %6 mm do not fit on a page of "
                "%7 x %8 mm from a top margin of %9 mm and a left margin of %10 mm")
                .arg(layout.columns)
                .arg(layout.rows)
                .arg(stock.cell.width())
                .arg(stock.cell.height())
                .arg(pitch.width())
                .arg(pitch.height())
                .arg(stock.page.width())
                .arg(stock.page.height())
                .arg(corner.y())
                .arg(corner.x()));
    }
    stock.layouts << layout;
    return stock;
}

// The catalogue decides whether the value is read as a file or looked up by name. A StockError
// from the lookup becomes the returned message; other exceptions pass through to the caller.
std::variant<label::stock::StockTemplate, QString> stockFromCatalogue(const QString& value) {
    using label::stock::TemplateCatalogue;
    const TemplateCatalogue catalogue(label::stock::CataloguePlaces::standard());
    if (catalogue.takesAsFile(value)) {
        return stockFromTemplateFile(value, catalogue);
    }
    try {
        return catalogue.find(value);
    } catch (const label::stock::StockError& error) {
        return QStringLiteral("--template %1: %2")
            .arg(label::stock::quoted(value), error.message());
    }
}

QStringList catalogueWarnings(const QString& value) {
    using label::stock::TemplateCatalogue;
    if (TemplateCatalogue::pathOnly(value)) {
        return {};
    }
    return TemplateCatalogue::passedOver(label::stock::CataloguePlaces::standard());
}

namespace {

// A template's name as one word of a shell, quoted only where it has to be, so that a line of the
// listing can be pasted after --template as it stands.
QString shellWord(const QString& name) {
    const auto plain = [](QChar c) {
        return c.isLetterOrNumber() || QStringView(u"_.,:+@%/-").contains(c);
    };
    // all_of is true for an empty name, which would then vanish from the line; the first test
    // sends it on to be written as ''.
    if (!name.isEmpty() && std::all_of(name.begin(), name.end(), plain)) {
        return name;
    }
    // Nothing can be escaped inside single quotes, so a quote in the name closes them, adds an
    // escaped quote and opens them again: it's becomes 'it'\''s'.
    return u'\'' + QString(name).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

} // namespace

QStringList templateListing(const QString& word) {
    using label::stock::TemplateCatalogue;
    const TemplateCatalogue catalogue(label::stock::CataloguePlaces::standard());
    QStringList lines;
    for (const label::stock::ListedTemplate& item : catalogue.listing(word)) {
        if (item.usable) {
            // Both texts go in with one arg call, so a percent sign in a name is not taken for a
            // marker.
            lines << QStringLiteral("%1  %2").arg(shellWord(item.name), item.summary);
        }
    }
    return lines;
}

} // namespace cli
