#include "cli/print_options.h"

#include "cli/stock_options.h"

#include "label/render/label_layout.h"
#include "label/sheet/named_sheets.h"
#include "label/sheet/stock_sheets.h"
#include "label/stock/label_in_cell.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace cli {

namespace {

// The largest page a PDF reader is required to show, 200 inches.
constexpr double largestSheet = label::largestLength;
constexpr double largestSpace = 1000; // margin or gap

// A length in millimetres, written with or without "mm".
std::optional<double> millimetres(QString text) {
    text = text.trimmed();
    if (text.endsWith(u"mm", Qt::CaseInsensitive)) {
        text.chop(2);
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString mm(double value) {
    return QLocale::c().toString(value, 'f', 2);
}

std::variant<QSizeF, QString> sheetSize(const QString& text) {
    if (const std::optional<QSizeF> named = label::namedSheetSize(text)) {
        return *named;
    }
    const QString unknown =
        QCoreApplication::translate(
            "PrintOptions",
            "unknown sheet \"%1\": give one of %2, or the size in millimetres as WxH "
            "(for example 100x150)")
            .arg(text, label::namedSheetList());
    const QStringList sides = text.split(QRegularExpression(QStringLiteral("[xX×]")));
    if (sides.size() != 2) {
        return unknown;
    }
    const std::optional<double> width = millimetres(sides[0]);
    const std::optional<double> height = millimetres(sides[1]);
    if (!width || !height) {
        return unknown;
    }
    if (*width <= 0 || *height <= 0 || *width > largestSheet || *height > largestSheet) {
        return QCoreApplication::translate(
                   "PrintOptions", "sheet %1: each side must be more than 0 and at most %2 mm")
            .arg(text)
            .arg(largestSheet);
    }
    return QSizeF(*width, *height);
}

// A roll of single labels: each page one label and its margin.
bool isLabelPage(const QString& sheet) {
    return sheet.compare(u"label", Qt::CaseInsensitive) == 0;
}

std::variant<double, QString> space(const QString& option, const QString& text) {
    const std::optional<double> value = millimetres(text);
    if (!value || *value < 0 || *value > largestSpace) {
        return QCoreApplication::translate(
                   "PrintOptions", "--%1 takes a length in millimetres from 0 to %2, not \"%3\"")
            .arg(option)
            .arg(largestSpace)
            .arg(text);
    }
    return *value;
}

} // namespace

PrintOptions::PrintOptions()
    : sheet(QStringLiteral("sheet"),
            QCoreApplication::translate(
                "PrintOptions",
                "Lay the labels out on sheets of SHEET (A4, A5, Letter, Legal, or WxH in "
                "millimetres) and write one PDF, page by page, -o - for the standard output "
                "(a failure midway cuts the stream short and exits 1); an output named .pdf is "
                "laid out on A4 without it. SHEET label makes pages of one label "
                "each (plus --margin, default 0), for a roll of single labels. A CSV needs no "
                "output column; a row that cannot be drawn leaves its place empty."),
            QStringLiteral("SHEET")),
      landscape(QStringLiteral("landscape"),
                QCoreApplication::translate("PrintOptions", "Turn the sheet to landscape."), {},
                {{bitmaps, Refusal::OnlyOnSheet}}),
      margin(QStringLiteral("margin"),
             QCoreApplication::translate(
                 "PrintOptions",
                 "Empty border of the sheet in millimetres, one length for all four sides or "
                 "four as TOP,RIGHT,BOTTOM,LEFT (default 10; two or three values are refused)."),
             QStringLiteral("ALL|T,R,B,L"), {{bitmaps, Refusal::OnlyOnSheet}}),
      gap(QStringLiteral("gap"),
          QCoreApplication::translate(
              "PrintOptions",
              "Space between labels in millimetres, across and down (default 2,2)."),
          QStringLiteral("X[,Y]"), {{bitmaps, Refusal::OnlyOnSheet}}),
      cropMarks(QStringLiteral("crop-marks"),
                QCoreApplication::translate("PrintOptions",
                                            "Draw thin cutting marks beyond each label's "
                                            "corners."),
                {}, {{bitmaps, Refusal::OnlyOnSheet}}),
      scaleTo(QStringLiteral("scale-to"),
              QCoreApplication::translate(
                  "PrintOptions",
                  "Print every label this wide, in millimetres, at its own aspect (default "
                  "75.14, its natural size)."),
              QStringLiteral("WIDTHmm"), {{bitmaps, Refusal::OnlyOnSheet}}),
      scale(QStringLiteral("scale"),
            QCoreApplication::translate(
                "PrintOptions",
                "Draw bitmaps N times as large, 1 to 8; the texts are drawn at N times their "
                "size (default 1, the editor's pixels)."),
            QStringLiteral("N"), {{printing, Refusal::ForFiles}, {sheets, Refusal::ScaleOnSheet}}),
      stock(QStringLiteral("template"),
            QCoreApplication::translate(
                "PrintOptions",
                "Print on commercial label stock: BRAND:PART from the installed template "
                "catalogue and your own templates (letter case ignored), or a template FILE "
                "(a value starting with ./ or /, or one with a / or ending in .xml, .template or "
                ".sheet that is no template's name): the catalogue's XML, "
                "or a sheet file of the box's figures, one a line in the words of the options "
                "below (page = A4, label-size = 63.5x38.1, labels = 3x7, and pitch, top-margin, "
                "left-margin where the box gives them; # starts a comment line). Each label is "
                "fitted into its cell inside the template's markup margin."),
            QStringLiteral("BRAND:PART|FILE")),
      listTemplates(QStringLiteral("list-templates"),
                    QCoreApplication::translate(
                        "PrintOptions",
                        "List the templates whose name or description holds WORD (all without "
                        "one) and exit.")),
      labelSize(QStringLiteral("label-size"),
                QCoreApplication::translate(
                    "PrintOptions",
                    "Stock not in a catalogue, as its box gives it: the label's size in "
                    "millimetres, with --labels, and --pitch, --top-margin, --left-margin where "
                    "the box gives them; the page is --sheet."),
                QStringLiteral("WxH")),
      labels(
          QStringLiteral("labels"),
          QCoreApplication::translate("PrintOptions", "Labels across and down the stock, as 3x7."),
          QStringLiteral("CxR"), {{bitmaps, Refusal::OnlyOnSheet}}),
      pitch(QStringLiteral("pitch"),
            QCoreApplication::translate(
                "PrintOptions",
                "From one label's edge to the next one's, across and down, in millimetres "
                "(default: the label size, no gap)."),
            QStringLiteral("HxV"), {{bitmaps, Refusal::OnlyOnSheet}}),
      topMargin(QStringLiteral("top-margin"),
                QCoreApplication::translate(
                    "PrintOptions",
                    "From the page's top edge to the first row of labels, in millimetres "
                    "(default: the labels centred)."),
                QStringLiteral("MM"), {{bitmaps, Refusal::OnlyOnSheet}}),
      leftMargin(QStringLiteral("left-margin"),
                 QCoreApplication::translate(
                     "PrintOptions",
                     "From the page's left edge to the first column of labels, in millimetres "
                     "(default: the labels centred)."),
                 QStringLiteral("MM"), {{bitmaps, Refusal::OnlyOnSheet}}),
      noTurn(
          QStringLiteral("no-turn"),
          QCoreApplication::translate(
              "PrintOptions", "Never turn a label to fit a tall cell; it stays upright, smaller."),
          {}, {{bitmaps, Refusal::OnlyOnSheet}}),
      first(QStringLiteral("first"),
            QCoreApplication::translate(
                "PrintOptions",
                "Start at place N of the first sheet, to use up a partly used one: places count "
                "from 1 in reading order, by rows down the sheet and left to right along each, "
                "whatever grids the stock has. The summary names the next free place."),
            QStringLiteral("N"), {{bitmaps, Refusal::OnlyOnSheet}}),
      skip(QStringLiteral("skip"),
           QCoreApplication::translate(
               "PrintOptions",
               "Leave these places of the first sheet empty, as 1-4,9,12: labels already peeled "
               "off, counted as --first counts (from place 1, not from --first). The list must "
               "leave a place free."),
           QStringLiteral("LIST"), {{bitmaps, Refusal::OnlyOnSheet}}),
      copies(QStringLiteral("copies"),
             QCoreApplication::translate(
                 "PrintOptions",
                 "Print each label N times, one after another on the sheet (1,1,2,2); a row that "
                 "fails leaves N places empty."),
             QStringLiteral("N"), {{bitmaps, Refusal::OnlyOnSheet}}),
      collate(QStringLiteral("collate"),
              QCoreApplication::translate(
                  "PrintOptions",
                  "With --copies, print the whole run N times instead (1,2,1,2); the rows are "
                  "kept in memory until the last copy."),
              {}, {{bitmaps, Refusal::OnlyOnSheet}}),
      mirror(QStringLiteral("mirror"),
             QCoreApplication::translate(
                 "PrintOptions",
                 "Draw each label mirrored left to right in its own cell, for transfer paper "
                 "and window film."),
             {}, {{bitmaps, Refusal::OnlyOnSheet}}),
      outline(QStringLiteral("outline"),
              QCoreApplication::translate(
                  "PrintOptions",
                  "Draw a thin line around each label's cell, for a test print on plain "
                  "paper."),
              {}, {{bitmaps, Refusal::OnlyOnSheet}}),
      offset(QStringLiteral("offset"),
             QCoreApplication::translate(
                 "PrintOptions",
                 "Move everything on the page X mm right and Y mm down (negative: left, up), to "
                 "make up for a printer's feed found with a test print."),
             QStringLiteral("X,Y"), {{bitmaps, Refusal::OnlyOnSheet}}),
      corners(QStringLiteral("corners"),
              QCoreApplication::translate(
                  "PrintOptions",
                  "Print the black corners beside each bar's rounded ends, as the picture has "
                  "them; without it the stock's own colour shows there (SHEET label always "
                  "prints them)."),
              {}, {{bitmaps, Refusal::OnlyOnSheet}}) {}

OptionRegistry PrintOptions::declared() const {
    return {&sheet,         &landscape, &margin,  &gap,    &cropMarks, &scaleTo,    &scale,  &stock,
            &listTemplates, &labelSize, &labels,  &pitch,  &topMargin, &leftMargin, &noTurn, &first,
            &skip,          &copies,    &collate, &mirror, &outline,   &offset,     &corners};
}

QList<QCommandLineOption> PrintOptions::all() const {
    return parserOptions(declared());
}

namespace {

QString optionName(const QCommandLineOption& option) {
    return QStringLiteral("--") + option.names().constFirst();
}

// The first of `options` given, if any.
const QCommandLineOption* firstSet(const QCommandLineParser& parser,
                                   const QList<const QCommandLineOption*>& options) {
    for (const QCommandLineOption* option : options) {
        if (parser.isSet(*option)) {
            return option;
        }
    }
    return nullptr;
}

// The stock of --template or of the box's figures; nothing for a grid by margin and gap.
std::variant<std::optional<label::stock::StockTemplate>, QString>
stockRequest(const QCommandLineParser& parser, const PrintOptions& options, QSizeF page) {
    const QList<const QCommandLineOption*> figures{&options.labels, &options.pitch,
                                                   &options.topMargin, &options.leftMargin};
    const bool byFigures = parser.isSet(options.labelSize);
    if (!parser.isSet(options.stock) && !byFigures) {
        if (const QCommandLineOption* stray = firstSet(parser, figures)) {
            return QCoreApplication::translate("PrintOptions", "%1 goes with --label-size")
                .arg(optionName(*stray));
        }
        if (parser.isSet(options.noTurn)) {
            return QCoreApplication::translate("PrintOptions",
                                               "--no-turn goes with --template or --label-size");
        }
        return std::optional<label::stock::StockTemplate>();
    }
    // Stock brings its own grid and, from a template, its page.
    QList<const QCommandLineOption*> grid{&options.margin, &options.gap, &options.scaleTo,
                                          &options.cropMarks};
    if (parser.isSet(options.stock)) {
        grid << &options.sheet << &options.landscape << &options.labelSize;
        grid << figures;
    } else if (!parser.isSet(options.labels)) {
        return QCoreApplication::translate(
            "PrintOptions", "--label-size needs --labels, the labels across and down as CxR");
    }
    if (const QCommandLineOption* conflict = firstSet(parser, grid)) {
        return QCoreApplication::translate("PrintOptions",
                                           "%1 does not go with %2: the stock gives the %3")
            .arg(optionName(*conflict),
                 parser.isSet(options.stock) ? QStringLiteral("--template")
                                             : QStringLiteral("--label-size"),
                 conflict == &options.cropMarks
                     ? QCoreApplication::translate("PrintOptions",
                                                   "cut labels (try --outline for a test print)")
                     : QCoreApplication::translate("PrintOptions", "page and its labels' places"));
    }
    std::variant<label::stock::StockTemplate, QString> stock =
        parser.isSet(options.stock)
            ? stockFromCatalogue(parser.value(options.stock))
            : stockFromFigures(
                  {QCoreApplication::translate("PrintOptions", "the stock"), page,
                   parser.value(options.labelSize), parser.value(options.labels),
                   parser.isSet(options.pitch) ? std::optional(parser.value(options.pitch))
                                               : std::nullopt,
                   parser.isSet(options.topMargin) ? std::optional(parser.value(options.topMargin))
                                                   : std::nullopt,
                   parser.isSet(options.leftMargin)
                       ? std::optional(parser.value(options.leftMargin))
                       : std::nullopt});
    if (const auto* problem = std::get_if<QString>(&stock)) {
        return *problem;
    }
    return std::optional(std::get<label::stock::StockTemplate>(std::move(stock)));
}

QString marginsInWords(const QMarginsF& m) {
    return m.top() == m.right() && m.top() == m.bottom() && m.top() == m.left()
               ? mm(m.top())
               : QStringLiteral("%1,%2,%3,%4")
                     .arg(mm(m.top()), mm(m.right()), mm(m.bottom()), mm(m.left()));
}

// The places of --skip, as 1-4,9,12: ascending and each once, whatever order the list gives.
std::variant<std::vector<int>, QString> skippedPlaces(const QString& list, int places) {
    const QString malformed =
        QCoreApplication::translate(
            "PrintOptions",
            "--skip takes places from 1 to %1 and ranges of them, as 1-4,9,12, not \"%2\"")
            .arg(places)
            .arg(list);
    std::vector<bool> chosen(static_cast<std::size_t>(places) + 1, false);
    const auto place = [places](const QString& text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        return ok && value >= 1 && value <= places ? value : 0;
    };
    for (const QString& part : list.split(u',')) {
        const QStringList ends = part.split(u'-');
        const int from = place(ends.front());
        const int to = place(ends.back());
        if (ends.size() > 2 || from == 0 || to == 0 || from > to) {
            return malformed;
        }
        for (int each = from; each <= to; ++each) {
            chosen[static_cast<std::size_t>(each)] = true;
        }
    }
    std::vector<int> skipped;
    for (int each = 1; each <= places; ++each) {
        if (chosen[static_cast<std::size_t>(each)]) {
            skipped.push_back(each);
        }
    }
    return skipped;
}

// The request checked as a whole, with the first sheet's first place: one on the sheet.
std::variant<label::SheetRequest, QString> withFirst(const QCommandLineParser& parser,
                                                     const PrintOptions& options,
                                                     label::SheetRequest request) {
    if (const std::optional<QString> problem = label::requestProblem(request)) {
        return *problem;
    }
    const qsizetype places = static_cast<qsizetype>(label::pageCells(request).size());
    if (parser.isSet(options.first)) {
        const QString value = parser.value(options.first);
        bool isNumber = false;
        const int asked = value.trimmed().toInt(&isNumber);
        if (isNumber && asked > places) {
            return QCoreApplication::translate(
                       "PrintOptions", "--first %1 is past the sheet: it holds %2 labels, so "
                                       "give a place from 1 to %2")
                .arg(asked)
                .arg(places);
        }
        // The range the sheet gives, not the largest number there is.
        const auto first = countOption(QStringLiteral("first"), value, 1, static_cast<int>(places));
        if (const auto* problem = std::get_if<QString>(&first)) {
            return *problem;
        }
        request.first = std::get<int>(first);
    }
    if (parser.isSet(options.skip)) {
        auto skipped = skippedPlaces(parser.value(options.skip), static_cast<int>(places));
        if (const auto* problem = std::get_if<QString>(&skipped)) {
            return *problem;
        }
        request.skipped = std::get<std::vector<int>>(std::move(skipped));
        if (label::requestProblem(request)) {
            return QCoreApplication::translate(
                       "PrintOptions",
                       "--skip %1 leaves no place of the first sheet free (its %2 labels, from "
                       "--first %3 on); skip fewer places or start on a fresh sheet")
                .arg(parser.value(options.skip))
                .arg(places)
                .arg(request.first);
        }
    }
    return request;
}

// The lines this size of print is read at, at the least.
constexpr double smallestReadablePoints = 4;

// Where the sheet prints the labels so small that their smallest lines are hard to read, a
// warning that says so, once for the whole run.
std::optional<QString> smallPrint(const label::SheetRequest& request) {
    double scale = std::numeric_limits<double>::infinity();
    for (const label::SheetGrid& grid : request.layouts) {
        const label::stock::LabelInCell place = label::stock::labelInCell(
            grid.cell, grid.markupMargin, label::naturalWidthMm / label::naturalHeightMm,
            request.mayTurn);
        const double length = place.turned ? place.box.height() : place.box.width();
        scale = std::min(scale, length / label::naturalWidthMm);
    }
    const auto smallest =
        std::min_element(label::textItems.begin(), label::textItems.end(),
                         [](const auto& a, const auto& b) { return a.points < b.points; });
    const double points = smallest->points * scale;
    if (!(points < smallestReadablePoints)) {
        return std::nullopt;
    }
    return QCoreApplication::translate(
               "PrintOptions",
               "the labels print at %1 times their size here, so their smallest lines come out "
               "%2 pt high, below the %3 pt most eyes read with ease; larger labels print them "
               "larger")
        .arg(QLocale::c().toString(scale, 'f', 2), QLocale::c().toString(points, 'f', 1))
        .arg(smallestReadablePoints);
}

// The request the options ask for, and what reading the stock passed over.
std::variant<label::SheetRequest, QString>
requestOf(const QCommandLineParser& parser, const PrintOptions& options, QStringList& warnings) {
    label::SheetRequest request;
    label::SheetGeometry geometry;
    const QString sheetName =
        parser.isSet(options.sheet) ? parser.value(options.sheet) : QStringLiteral("A4");
    const bool labelPages = isLabelPage(sheetName);
    if (labelPages) {
        for (const QCommandLineOption& option : {options.landscape, options.gap}) {
            if (parser.isSet(option)) {
                return QCoreApplication::translate("PrintOptions",
                                                   "--%1 does not go with --sheet label")
                    .arg(option.names().constFirst());
            }
        }
        geometry.margins = QMarginsF();
        geometry.gap = QSizeF(0, 0);
    } else {
        const std::variant<QSizeF, QString> size = sheetSize(sheetName);
        if (const auto* problem = std::get_if<QString>(&size)) {
            return *problem;
        }
        geometry.sheet = std::get<QSizeF>(size);
        if (parser.isSet(options.landscape)) {
            geometry.sheet.transpose();
        }
    }
    auto stock = stockRequest(parser, options, geometry.sheet);
    if (const auto* problem = std::get_if<QString>(&stock)) {
        return *problem;
    }
    if (parser.isSet(options.margin)) {
        const auto margins = sideMargins(parser.value(options.margin));
        if (const auto* problem = std::get_if<QString>(&margins)) {
            return *problem;
        }
        const SideMargins sides = std::get<SideMargins>(margins);
        geometry.margins = QMarginsF(sides.left, sides.top, sides.right, sides.bottom);
    }
    if (parser.isSet(options.gap)) {
        const QStringList parts = parser.value(options.gap).split(u',');
        if (parts.size() > 2) {
            return QCoreApplication::translate("PrintOptions",
                                               "--gap takes one length, or two as X,Y, not \"%1\"")
                .arg(parser.value(options.gap));
        }
        const auto across = space(QStringLiteral("gap"), parts.front());
        const auto down = space(QStringLiteral("gap"), parts.back());
        for (const auto* gap : {&across, &down}) {
            if (const auto* problem = std::get_if<QString>(gap)) {
                return *problem;
            }
        }
        geometry.gap = QSizeF(std::get<double>(across), std::get<double>(down));
    }
    if (parser.isSet(options.scaleTo)) {
        const std::optional<double> width = millimetres(parser.value(options.scaleTo));
        if (!width || *width <= 0 || *width > largestSheet) {
            return QCoreApplication::translate(
                       "PrintOptions",
                       "--scale-to takes a label width in millimetres, more than 0 and at "
                       "most %1, not \"%2\"")
                .arg(largestSheet)
                .arg(parser.value(options.scaleTo));
        }
        geometry.labelWidth = *width;
    }
    request.cropMarks = parser.isSet(options.cropMarks);
    request.outline = parser.isSet(options.outline);
    request.mayTurn = !parser.isSet(options.noTurn);
    request.collate = parser.isSet(options.collate);
    request.mirror = parser.isSet(options.mirror);
    if (parser.isSet(options.offset)) {
        const auto offset = pageOffset(parser.value(options.offset));
        if (const auto* problem = std::get_if<QString>(&offset)) {
            return *problem;
        }
        request.offset = std::get<QPointF>(offset);
    }
    if (parser.isSet(options.copies)) {
        const auto copies = countOption(QStringLiteral("copies"), parser.value(options.copies), 1,
                                        label::mostCopies);
        if (const auto* problem = std::get_if<QString>(&copies)) {
            return *problem;
        }
        request.copies = std::get<int>(copies);
    }
    const auto& commercial = std::get<std::optional<label::stock::StockTemplate>>(stock);
    if (commercial) {
        warnings << commercial->warnings;
    }
    const label::SheetRequest stockSheet =
        commercial   ? label::sheetOfStock(*commercial)
        : labelPages ? label::labelPages(geometry.margins, geometry.labelWidth)
                     : label::sheetOfGeometry(geometry);
    request.page = stockSheet.page;
    request.layouts = stockSheet.layouts;
    request.corners = stockSheet.corners || parser.isSet(options.corners);
    if (commercial) {
        return withFirst(parser, options, std::move(request));
    }

    const label::SheetGrid& grid = request.layouts.front();
    if (grid.cells() == 0) {
        return QCoreApplication::translate(
                   "PrintOptions",
                   "a sheet of %1 x %2 mm has no room for one label of %3 x %4 mm inside "
                   "margins of %5 mm; use a larger sheet, a smaller --margin or --scale-to")
            .arg(mm(request.page.width()), mm(request.page.height()), mm(grid.cell.width()),
                 mm(grid.cell.height()), marginsInWords(geometry.margins));
    }
    if (grid.cells() > label::mostCellsPerPage) {
        return QCoreApplication::translate(
                   "PrintOptions",
                   "labels of %1 x %2 mm make more than %3 to a sheet; use a larger --scale-to")
            .arg(mm(grid.cell.width()), mm(grid.cell.height()))
            .arg(label::mostCellsPerPage);
    }
    return withFirst(parser, options, std::move(request));
}

} // namespace

std::variant<label::SheetRequest, QString>
sheetRequest(const QCommandLineParser& parser, const PrintOptions& options, QStringList& warnings) {
    std::variant<label::SheetRequest, QString> request = requestOf(parser, options, warnings);
    if (const auto* made = std::get_if<label::SheetRequest>(&request)) {
        if (const std::optional<QString> small = smallPrint(*made)) {
            warnings << *small;
        }
    }
    return request;
}

std::variant<int, QString> bitmapScale(const QCommandLineParser& parser,
                                       const PrintOptions& options) {
    if (!parser.isSet(options.scale)) {
        return 1;
    }
    bool ok = false;
    const int scale = parser.value(options.scale).trimmed().toInt(&ok);
    if (!ok || scale < 1 || scale > maxScale) {
        return QCoreApplication::translate("PrintOptions",
                                           "--scale takes a whole number from 1 to %1, not \"%2\"")
            .arg(maxScale)
            .arg(parser.value(options.scale));
    }
    return scale;
}

} // namespace cli
