/*
 * Turns the print options of a command line into a checked label::SheetRequest or a bitmap scale,
 * or into a message for the user. The constructor declares the options in one table, each with its
 * help and, where needed, a parser and the options it conflicts with. requestOf finds them by
 * name, reads their values into a geometry and takes page and layouts from a stock, a page of one
 * label or that geometry. withFirst comes last, because places can be counted only once the
 * layouts stand. A failure travels as the QString side of a variant and ends the reading at once.
 */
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
    // The unit goes before the number is parsed. Chopping "63.5 mm" leaves a space at the end,
    // which the second trim below takes off.
    if (text.endsWith(u"mm", Qt::CaseInsensitive)) {
        text.chop(2);
    }
    bool ok = false;
    // The C locale keeps the decimal point a point whatever the user's language. It also reads
    // "inf" and "nan" as numbers, and a NaN would pass the range checks of the callers, since its
    // comparisons are false; hence the isfinite test.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// For messages only: two decimals in the C locale, so 100 is written 100.00, with the same decimal
// point the options are read with.
QString mm(double value) {
    return QLocale::c().toString(value, 'f', 2);
}

// Names are tried first and the WxH form second. The size is returned as written, width then
// height; turning it is left to requestOf.
std::variant<QSizeF, QString> sheetSize(const QString& text) {
    if (const std::optional<QSizeF> named = label::namedSheetSize(text)) {
        return *named;
    }
    // Built ahead because two exits share it: a text that is not two sides, and a side that is not
    // a length. Both values go into one arg call, so a %2 typed by the user is not taken for a
    // marker.
    const QString unknown =
        QCoreApplication::translate(
            "PrintOptions",
            "unknown sheet \"%1\": give one of %2, or the size in millimetres as WxH "
            "(for example 100x150)")
            .arg(text, label::namedSheetList());
    // Each side may carry its own unit: "100mm x 150mm" splits into "100mm " and " 150mm", and
    // millimetres trims both. "100x" gives two parts as well, but the empty one is no length and
    // is refused below.
    const QStringList sides = text.split(QRegularExpression(QStringLiteral("[xX×]")));
    if (sides.size() != 2) {
        return unknown;
    }
    const std::optional<double> width = millimetres(sides[0]);
    const std::optional<double> height = millimetres(sides[1]);
    if (!width || !height) {
        return unknown;
    }
    // Both sides are numbers by now, so the user gets the range instead of the general message. A
    // side of exactly largestSheet is still accepted.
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

// Unlike a sheet side or a label width, a space may be 0. The option's name is passed in so that
// the message can name the option that was typed.
std::variant<double, QString> space(const QString& option, const QString& text) {
    const std::optional<double> value = millimetres(text);
    if (!value || *value < 0 || *value > largestSpace) {
        // The user's text is filled in last: a %2 typed in it would otherwise be taken for a
        // marker by the arg call that follows.
        return QCoreApplication::translate(
                   "PrintOptions", "--%1 takes a length in millimetres from 0 to %2, not \"%3\"")
            .arg(option)
            .arg(largestSpace)
            .arg(text);
    }
    return *value;
}

// Leaves the reading to sideMargins and only changes the type, passing its message on as it is.
std::variant<QMarginsF, QString> marginsAround(const QString& text) {
    const auto margins = sideMargins(text);
    if (const auto* problem = std::get_if<QString>(&margins)) {
        return *problem;
    }
    const SideMargins sides = std::get<SideMargins>(margins);
    // QMarginsF takes left first, while the option is written top first: top 10, right 20, bottom
    // 30 and left 40 must be passed as 40, 10, 20, 30.
    return QMarginsF(sides.left, sides.top, sides.right, sides.bottom);
}

// The result's width is the gap across and its height the gap down, so "3,1" becomes 3 across and
// 1 down.
std::variant<QSizeF, QString> gapBetween(const QString& text) {
    const QStringList parts = text.split(u',');
    if (parts.size() > 2) {
        return QCoreApplication::translate("PrintOptions",
                                           "--gap takes one length, or two as X,Y, not \"%1\"")
            .arg(text);
    }
    // With one length, front and back are the same part, so "2" gives 2 both ways. split returns
    // at least one part, which keeps both calls valid. An empty half, as in "3,", is refused by
    // space.
    const auto across = space(QStringLiteral("gap"), parts.front());
    const auto down = space(QStringLiteral("gap"), parts.back());
    // The gap across is looked at first, so where both halves are wrong its message is the one
    // shown.
    for (const auto* gap : {&across, &down}) {
        if (const auto* problem = std::get_if<QString>(gap)) {
            return *problem;
        }
    }
    return QSizeF(std::get<double>(across), std::get<double>(down));
}

// Zero is refused here, and the upper limit is that of a sheet's side. Whether a label this wide
// fits the sheet is found only in requestOf, once the layout is made.
std::variant<double, QString> labelWidth(const QString& text) {
    const std::optional<double> width = millimetres(text);
    if (!width || *width <= 0 || *width > largestSheet) {
        return QCoreApplication::translate(
                   "PrintOptions",
                   "--scale-to takes a label width in millimetres, more than 0 and at "
                   "most %1, not \"%2\"")
            .arg(largestSheet)
            .arg(text);
    }
    return *width;
}

std::variant<int, QString> bitmapScaleOf(const QString& text) {
    bool ok = false;
    // toInt takes whole numbers only, so "1.5" fails, as does a number too large for an int. The
    // limit is maxScale, but the help of --scale spells it out as 8 and must be changed along with
    // it.
    const int scale = text.trimmed().toInt(&ok);
    if (!ok || scale < 1 || scale > maxScale) {
        return QCoreApplication::translate("PrintOptions",
                                           "--scale takes a whole number from 1 to %1, not \"%2\"")
            .arg(maxScale)
            .arg(text);
    }
    return scale;
}

// --first, a place of a sheet of `places`.
std::variant<int, QString> firstPlace(const QString& text, int places) {
    bool isNumber = false;
    // A number past the end gets its own message, which says how many labels the sheet holds: on a
    // sheet of 21, "25" is answered here. Zero, negative numbers and text that is no number fall
    // through to countOption.
    const int asked = text.trimmed().toInt(&isNumber);
    if (isNumber && asked > places) {
        return QCoreApplication::translate("PrintOptions",
                                           "--first %1 is past the sheet: it holds %2 labels, so "
                                           "give a place from 1 to %2")
            .arg(asked)
            .arg(places);
    }
    // The range the sheet gives, not the largest number there is.
    return countOption(QStringLiteral("first"), text, 1, places);
}

// The places of --skip, as 1-4,9,12: ascending and each once, whatever order the list gives.
std::variant<std::vector<int>, QString> skippedPlaces(const QString& list, int places) {
    // Built before the parsing because any bad part of the list is answered with it. The list goes
    // in after the count, so that a marker typed in it is not filled.
    const QString malformed =
        QCoreApplication::translate(
            "PrintOptions",
            "--skip takes places from 1 to %1 and ranges of them, as 1-4,9,12, not \"%2\"")
            .arg(places)
            .arg(list);
    // One entry more than there are places, so that a place is its own index; entry 0 stays
    // unused.
    std::vector<bool> chosen(static_cast<std::size_t>(places) + 1, false);
    // Gives 0 for anything that is not a place of this sheet. Places count from 1, so 0 cannot be
    // mistaken for one.
    const auto place = [places](const QString& text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        return ok && value >= 1 && value <= places ? value : 0;
    };
    for (const QString& part : list.split(u',')) {
        // A single place is a range of one: "9" has the same front and back and marks 9 to 9. A
        // negative number such as "-3" splits into an empty end and 3, and the empty end makes it
        // malformed.
        const QStringList ends = part.split(u'-');
        const int from = place(ends.front());
        const int to = place(ends.back());
        // Refuses "1-2-3", an end outside the sheet and a range that runs backwards, as "4-1". One
        // bad part refuses the whole list, so no half-read list is returned.
        if (ends.size() > 2 || from == 0 || to == 0 || from > to) {
            return malformed;
        }
        for (int each = from; each <= to; ++each) {
            chosen[static_cast<std::size_t>(each)] = true;
        }
    }
    std::vector<int> skipped;
    // Reading the marks back by index is what sorts the list and drops repeats: "9,1-3,2" comes
    // out as 1, 2, 3, 9.
    for (int each = 1; each <= places; ++each) {
        if (chosen[static_cast<std::size_t>(each)]) {
            skipped.push_back(each);
        }
    }
    return skipped;
}

} // namespace

// Fills the table once; the other methods are const and only read it. The code below asks for
// options by these names, so a renamed entry must be renamed at each lookup and in the conflict
// lists of the other entries too.
PrintOptions::PrintOptions() {
    // Stock, from a template or the box's figures, places the labels itself.
    const std::vector<OtherOption> stock{{QStringLiteral("template")},
                                         {QStringLiteral("label-size")}};
    // Options without parsedBy are either switches, read with isSet, or have their text read
    // elsewhere. The stock figures, from label-size to left-margin, are of the second kind:
    // stockRequest hands them to stockFromFigures together. The parsers of first and skip take the
    // number of places as a second argument, which is known only when withFirst reads them.
    options_ = {
        DeclaredOption(
            QStringLiteral("sheet"),
            QCoreApplication::translate(
                "PrintOptions",
                "Lay the labels out on sheets of SHEET (A4, A5, Letter, Legal, or WxH in "
                "millimetres) and write one PDF, page by page, -o - for the standard output "
                "(a failure midway cuts the stream short and exits 1); an output named .pdf is "
                "laid out on A4 without it. SHEET label makes pages of one label "
                "each (plus --margin, default 0), for a roll of single labels. A CSV needs no "
                "output column; a row that cannot be drawn leaves its place empty."),
            QStringLiteral("SHEET"))
            .parsedBy(sheetSize)
            .notWith(Conflict::TemplatePage, {{"template"}}),
        DeclaredOption(QStringLiteral("landscape"),
                       QCoreApplication::translate("PrintOptions", "Turn the sheet to landscape."),
                       {}, {{bitmaps, Refusal::OnlyOnSheet}})
            .notWith(Conflict::OnLabelPages, {{"sheet", "label"}})
            .notWith(Conflict::TemplatePage, {{"template"}}),
        DeclaredOption(
            QStringLiteral("margin"),
            QCoreApplication::translate(
                "PrintOptions",
                "Empty border of the sheet in millimetres, one length for all four sides or "
                "four as TOP,RIGHT,BOTTOM,LEFT (default 10; two or three values are refused)."),
            QStringLiteral("ALL|T,R,B,L"), {{bitmaps, Refusal::OnlyOnSheet}})
            .parsedBy(marginsAround)
            .notWith(Conflict::StockGrid, stock),
        DeclaredOption(QStringLiteral("gap"),
                       QCoreApplication::translate(
                           "PrintOptions",
                           "Space between labels in millimetres, across and down (default 2,2)."),
                       QStringLiteral("X[,Y]"), {{bitmaps, Refusal::OnlyOnSheet}})
            .parsedBy(gapBetween)
            .notWith(Conflict::OnLabelPages, {{"sheet", "label"}})
            .notWith(Conflict::StockGrid, stock),
        DeclaredOption(QStringLiteral("crop-marks"),
                       QCoreApplication::translate("PrintOptions",
                                                   "Draw thin cutting marks beyond each label's "
                                                   "corners."),
                       {}, {{bitmaps, Refusal::OnlyOnSheet}})
            .notWith(Conflict::StockCuts, stock),
        DeclaredOption(
            QStringLiteral("scale-to"),
            QCoreApplication::translate(
                "PrintOptions",
                "Print every label this wide, in millimetres, at its own aspect (default "
                "75.14, its natural size)."),
            QStringLiteral("WIDTHmm"), {{bitmaps, Refusal::OnlyOnSheet}})
            .parsedBy(labelWidth)
            .notWith(Conflict::StockGrid, stock),
        DeclaredOption(
            QStringLiteral("scale"),
            QCoreApplication::translate(
                "PrintOptions",
                "Draw bitmaps N times as large, 1 to 8; the texts are drawn at N times their "
                "size (default 1, the editor's pixels)."),
            QStringLiteral("N"), {{printing, Refusal::ForFiles}, {sheets, Refusal::ScaleOnSheet}})
            .parsedBy(bitmapScaleOf),
        DeclaredOption(
            QStringLiteral("template"),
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
            QStringLiteral("BRAND:PART|FILE"))
            .parsedBy(stockFromCatalogue),
        DeclaredOption(QStringLiteral("list-templates"),
                       QCoreApplication::translate(
                           "PrintOptions",
                           "List the templates whose name or description holds WORD (all without "
                           "one) and exit.")),
        DeclaredOption(
            QStringLiteral("label-size"),
            QCoreApplication::translate(
                "PrintOptions",
                "Stock not in a catalogue, as its box gives it: the label's size in "
                "millimetres, with --labels, and --pitch, --top-margin, --left-margin where "
                "the box gives them; the page is --sheet."),
            QStringLiteral("WxH"))
            .onlyWith(Conflict::SizeAlone, {{"labels"}, {"template"}})
            .notWith(Conflict::TemplatePage, {{"template"}}),
        DeclaredOption(QStringLiteral("labels"),
                       QCoreApplication::translate("PrintOptions",
                                                   "Labels across and down the stock, as 3x7."),
                       QStringLiteral("CxR"), {{bitmaps, Refusal::OnlyOnSheet}})
            .onlyWith(Conflict::FigureAlone, stock)
            .notWith(Conflict::TemplatePage, {{"template"}}),
        DeclaredOption(
            QStringLiteral("pitch"),
            QCoreApplication::translate(
                "PrintOptions",
                "From one label's edge to the next one's, across and down, in millimetres "
                "(default: the label size, no gap)."),
            QStringLiteral("HxV"), {{bitmaps, Refusal::OnlyOnSheet}})
            .onlyWith(Conflict::FigureAlone, stock)
            .notWith(Conflict::TemplatePage, {{"template"}}),
        DeclaredOption(QStringLiteral("top-margin"),
                       QCoreApplication::translate(
                           "PrintOptions",
                           "From the page's top edge to the first row of labels, in millimetres "
                           "(default: the labels centred)."),
                       QStringLiteral("MM"), {{bitmaps, Refusal::OnlyOnSheet}})
            .onlyWith(Conflict::FigureAlone, stock)
            .notWith(Conflict::TemplatePage, {{"template"}}),
        DeclaredOption(
            QStringLiteral("left-margin"),
            QCoreApplication::translate(
                "PrintOptions",
                "From the page's left edge to the first column of labels, in millimetres "
                "(default: the labels centred)."),
            QStringLiteral("MM"), {{bitmaps, Refusal::OnlyOnSheet}})
            .onlyWith(Conflict::FigureAlone, stock)
            .notWith(Conflict::TemplatePage, {{"template"}}),
        DeclaredOption(QStringLiteral("no-turn"),
                       QCoreApplication::translate(
                           "PrintOptions",
                           "Never turn a label to fit a tall cell; it stays upright, smaller."),
                       {}, {{bitmaps, Refusal::OnlyOnSheet}})
            .onlyWith(Conflict::TurnAlone, {{"template"}, {"label-size"}}),
        DeclaredOption(
            QStringLiteral("first"),
            QCoreApplication::translate(
                "PrintOptions",
                "Start at place N of the first sheet, to use up a partly used one: places count "
                "from 1 in reading order, by rows down the sheet and left to right along each, "
                "whatever grids the stock has. The summary names the next free place."),
            QStringLiteral("N"), {{bitmaps, Refusal::OnlyOnSheet}})
            .parsedBy(firstPlace),
        DeclaredOption(
            QStringLiteral("skip"),
            QCoreApplication::translate(
                "PrintOptions",
                "Leave these places of the first sheet empty, as 1-4,9,12: labels already peeled "
                "off, counted as --first counts (from place 1, not from --first). The list must "
                "leave a place free."),
            QStringLiteral("LIST"), {{bitmaps, Refusal::OnlyOnSheet}})
            .parsedBy(skippedPlaces),
        DeclaredOption(
            QStringLiteral("copies"),
            QCoreApplication::translate(
                "PrintOptions",
                "Print each label N times, one after another on the sheet (1,1,2,2); a row that "
                "fails leaves N places empty."),
            QStringLiteral("N"), {{bitmaps, Refusal::OnlyOnSheet}})
            .parsedBy([](const QString& text) {
                // The lambda fixes the name and the range, so that countOption fits a parser that
                // is given the text alone.
                return countOption(QStringLiteral("copies"), text, 1, label::mostCopies);
            }),
        DeclaredOption(
            QStringLiteral("collate"),
            QCoreApplication::translate(
                "PrintOptions",
                "With --copies, print the whole run N times instead (1,2,1,2); the rows are "
                "kept in memory until the last copy."),
            {}, {{bitmaps, Refusal::OnlyOnSheet}}),
        DeclaredOption(
            QStringLiteral("mirror"),
            QCoreApplication::translate(
                "PrintOptions",
                "Draw each label mirrored left to right in its own cell, for transfer paper "
                "and window film."),
            {}, {{bitmaps, Refusal::OnlyOnSheet}}),
        DeclaredOption(QStringLiteral("outline"),
                       QCoreApplication::translate(
                           "PrintOptions",
                           "Draw a thin line around each label's cell, for a test print on plain "
                           "paper."),
                       {}, {{bitmaps, Refusal::OnlyOnSheet}}),
        DeclaredOption(
            QStringLiteral("offset"),
            QCoreApplication::translate(
                "PrintOptions",
                "Move everything on the page X mm right and Y mm down (negative: left, up), to "
                "make up for a printer's feed found with a test print."),
            QStringLiteral("X,Y"), {{bitmaps, Refusal::OnlyOnSheet}})
            .parsedBy(pageOffset),
        DeclaredOption(
            QStringLiteral("corners"),
            QCoreApplication::translate(
                "PrintOptions",
                "Print the black corners beside each bar's rounded ends, as the picture has "
                "them; without it the stock's own colour shows there (SHEET label always "
                "prints them)."),
            {}, {{bitmaps, Refusal::OnlyOnSheet}}),
    };
}

// The registry is a temporary, but it holds pointers into options_, so the reference returned
// outlives it and is valid for as long as the table is.
const DeclaredOption& PrintOptions::operator[](QStringView name) const {
    return optionNamed(declared(), name);
}

// Hands out pointers to the table's entries, not copies, in the order of the table. A registry
// must therefore not outlive this object.
OptionRegistry PrintOptions::declared() const {
    OptionRegistry registry;
    for (const DeclaredOption& option : options_) {
        registry.push_back(&option);
    }
    return registry;
}

QList<QCommandLineOption> PrintOptions::all() const {
    return parserOptions(declared());
}

namespace {

// The stock of --template or of the box's figures; nothing for a grid by margin and gap.
std::variant<std::optional<label::stock::StockTemplate>, QString>
stockRequest(const QCommandLineParser& parser, const PrintOptions& options, QSizeF page) {
    // Combinations are checked before a value is read, so a clash of options is reported ahead of
    // a bad number in one of them. OnLabelPages is left out because requestOf has tested it by
    // then.
    if (std::optional<QString> conflict =
            conflictingOption(parser, options.declared(),
                              {Conflict::FigureAlone, Conflict::TurnAlone, Conflict::SizeAlone,
                               Conflict::StockGrid, Conflict::StockCuts, Conflict::TemplatePage})) {
        return *conflict;
    }
    const bool fromTemplate = parser.isSet(options[u"template"]);
    if (!fromTemplate && !parser.isSet(options[u"label-size"])) {
        // An empty optional is a success: no stock was asked for and the caller lays out its own
        // grid. A failure is the QString side of the variant.
        return std::optional<label::stock::StockTemplate>();
    }
    // Keeps an option that was not given apart from one given with an empty value, so that
    // stockFromFigures can tell a missing pitch or margin from a wrong one.
    const auto given = [&](QStringView name) {
        const DeclaredOption& option = options[name];
        return parser.isSet(option) ? std::optional(parser.value(option)) : std::nullopt;
    };
    label::stock::StockTemplate stock;
    // The page is not used on this path: the request later takes the page that sheetOfStock makes
    // of the template.
    if (fromTemplate) {
        if (std::optional<QString> problem = readValue(parser, options[u"template"], stock)) {
            return *problem;
        }
        return std::optional(std::move(stock));
    }
    // Here the page does count. It is the one of --sheet, already turned if --landscape was given.
    // Its size and the two figures that describe the grid are passed as they are, the other three
    // as optionals.
    std::variant<label::stock::StockTemplate, QString> figured =
        stockFromFigures({QCoreApplication::translate("PrintOptions", "the stock"), page,
                          parser.value(options[u"label-size"]), parser.value(options[u"labels"]),
                          given(u"pitch"), given(u"top-margin"), given(u"left-margin")});
    if (const auto* problem = std::get_if<QString>(&figured)) {
        return *problem;
    }
    return std::optional(std::get<label::stock::StockTemplate>(std::move(figured)));
}

// Equal margins are written as one number, "10.00", others in the order the option takes them,
// top, right, bottom, left, so that the user can compare the message with what was typed.
QString marginsInWords(const QMarginsF& m) {
    return m.top() == m.right() && m.top() == m.bottom() && m.top() == m.left()
               ? mm(m.top())
               : QStringLiteral("%1,%2,%3,%4")
                     .arg(mm(m.top()), mm(m.right()), mm(m.bottom()), mm(m.left()));
}

// The request checked as a whole, with the first sheet's first place: one on the sheet.
std::variant<label::SheetRequest, QString> withFirst(const QCommandLineParser& parser,
                                                     const PrintOptions& options,
                                                     label::SheetRequest request) {
    // Checked before the places are counted, so that a request with a fault of its own is refused
    // with its own message and not with one about --first.
    if (const std::optional<QString> problem = label::requestProblem(request)) {
        return *problem;
    }
    // Counts the cells of the whole page, over all its layouts. This number is the upper end for
    // --first and --skip alike.
    const int places = static_cast<int>(label::pageCells(request).size());
    // The extra argument goes on to firstPlace. Without --first the request keeps the starting
    // place it was created with.
    if (std::optional<QString> problem =
            readValue(parser, options[u"first"], request.first, places)) {
        return *problem;
    }
    const DeclaredOption& skip = options[u"skip"];
    if (parser.isSet(skip)) {
        if (std::optional<QString> problem = readValue(parser, skip, request.skipped, places)) {
            return *problem;
        }
        // The request passed this check above and --first lies on the sheet, so a problem now is
        // put down to the skipped places and gets a message that names them. On a sheet of 21
        // labels, --first 20 with --skip 20-21 ends here. This is why --first has to be read
        // before --skip.
        if (label::requestProblem(request)) {
            return QCoreApplication::translate(
                       "PrintOptions",
                       "--skip %1 leaves no place of the first sheet free (its %2 labels, from "
                       "--first %3 on); skip fewer places or start on a fresh sheet")
                .arg(parser.value(skip))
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
    // Infinity lets the first grid set the value; after that the smallest scale wins, since one
    // grid of small labels is enough for the warning. Without layouts it stays infinite and
    // nothing is said.
    double scale = std::numeric_limits<double>::infinity();
    for (const label::SheetGrid& grid : request.layouts) {
        const label::stock::LabelInCell place = label::stock::labelInCell(
            grid.cell, grid.markupMargin, label::naturalWidthMm / label::naturalHeightMm,
            request.mayTurn);
        // The label's width runs along the height of the box when the label is turned. In a box 25
        // wide and 60 high a turned label is 60 mm long, and measuring the 25 would make the print
        // seem far smaller than it is.
        const double length = place.turned ? place.box.height() : place.box.width();
        scale = std::min(scale, length / label::naturalWidthMm);
    }
    // The result is dereferenced below without a test, so textItems must not be empty.
    const auto smallest =
        std::min_element(label::textItems.begin(), label::textItems.end(),
                         [](const auto& a, const auto& b) { return a.points < b.points; });
    const double points = smallest->points * scale;
    // Exactly 4 points pass without a warning. Written as a negation, the test also stays silent
    // for a NaN. At half size a line of 6 points comes out at 3 and is warned about.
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
    const auto isSet = [&](QStringView name) { return parser.isSet(options[name]); };
    // Runs the option's parser and stores the value in `into`, or returns the message. An option
    // that was not given leaves `into` alone, so whatever stands there before the call acts as the
    // default.
    const auto read = [&](QStringView name, auto& into) {
        return readValue(parser, options[name], into);
    };
    label::SheetRequest request;
    label::SheetGeometry geometry;
    // Settled before the sheet is read, because "label" stands for a kind of page and not for a
    // size that sheetSize could return.
    const bool labelPages = isSet(u"sheet") && isLabelPage(parser.value(options[u"sheet"]));
    // The branch for label pages does not look at --landscape, so this check is what keeps it from
    // being dropped without a word.
    if (std::optional<QString> conflict =
            conflictingOption(parser, options.declared(), {Conflict::OnLabelPages})) {
        return *conflict;
    }
    if (labelPages) {
        // Must come before --margin is read: zero replaces the default of the geometry here, and a
        // margin the user gives then replaces the zero.
        geometry.margins = QMarginsF();
        geometry.gap = QSizeF(0, 0);
    } else {
        if (std::optional<QString> problem = read(u"sheet", geometry.sheet)) {
            return *problem;
        }
        // Done before stockRequest, which is given the turned page: A4, 210 x 297, becomes 297 x
        // 210.
        if (isSet(u"landscape")) {
            geometry.sheet.transpose();
        }
    }
    auto stock = stockRequest(parser, options, geometry.sheet);
    if (const auto* problem = std::get_if<QString>(&stock)) {
        return *problem;
    }
    if (std::optional<QString> problem = read(u"margin", geometry.margins)) {
        return *problem;
    }
    if (std::optional<QString> problem = read(u"gap", geometry.gap)) {
        return *problem;
    }
    if (std::optional<QString> problem = read(u"scale-to", geometry.labelWidth)) {
        return *problem;
    }
    request.cropMarks = isSet(u"crop-marks");
    request.outline = isSet(u"outline");
    // The option says no and the field says may, hence the negation.
    request.mayTurn = !isSet(u"no-turn");
    request.collate = isSet(u"collate");
    request.mirror = isSet(u"mirror");
    if (std::optional<QString> problem = read(u"offset", request.offset)) {
        return *problem;
    }
    if (std::optional<QString> problem = read(u"copies", request.copies)) {
        return *problem;
    }
    const auto& commercial = std::get<std::optional<label::stock::StockTemplate>>(stock);
    if (commercial) {
        warnings << commercial->warnings;
    }
    // Stock comes first, then pages of one label, then the plain grid. All three give a request of
    // which only page, layouts and corners are used; taking it over whole would undo the marks,
    // offset and copies read above.
    const label::SheetRequest stockSheet =
        commercial   ? label::sheetOfStock(*commercial)
        : labelPages ? label::labelPages(geometry.margins, geometry.labelWidth)
                     : label::sheetOfGeometry(geometry);
    request.page = stockSheet.page;
    request.layouts = stockSheet.layouts;
    // The option can add the corners but not take them away where the layout already prints them.
    request.corners = stockSheet.corners || isSet(u"corners");
    // Stock skips the two checks below, whose advice is about --margin and --scale-to, options the
    // table declares in conflict with stock.
    if (commercial) {
        return withFirst(parser, options, std::move(request));
    }

    // Relies on the layouts holding at least one grid, and looks at the first alone.
    const label::SheetGrid& grid = request.layouts.front();
    // With margins of 70 mm, A4 keeps 210 - 140 = 70 mm across, too little for a label of the
    // natural 75.14 mm. Asked before withFirst, so that the message can name the sizes to change.
    if (grid.cells() == 0) {
        return QCoreApplication::translate(
                   "PrintOptions",
                   "a sheet of %1 x %2 mm has no room for one label of %3 x %4 mm inside "
                   "margins of %5 mm; use a larger sheet, a smaller --margin or --scale-to")
            .arg(mm(request.page.width()), mm(request.page.height()), mm(grid.cell.width()),
                 mm(grid.cell.height()), marginsInWords(geometry.margins));
    }
    // Very small labels on a large sheet end here. A sheet with exactly mostCellsPerPage labels is
    // still accepted.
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
    // The size of the print is judged only for a request that was made. The warning does not
    // change the request or stop the run.
    if (const auto* made = std::get_if<label::SheetRequest>(&request)) {
        if (const std::optional<QString> small = smallPrint(*made)) {
            warnings << *small;
        }
    }
    return request;
}

std::variant<int, QString> bitmapScale(const QCommandLineParser& parser,
                                       const PrintOptions& options) {
    // This 1 is the default itself: readValue leaves it in place when --scale is not given.
    int scale = 1;
    if (std::optional<QString> problem = readValue(parser, options[u"scale"], scale)) {
        return *problem;
    }
    return scale;
}

} // namespace cli
