/*
 * Turns the command line into an Invocation to run, a Printout to show or a UsageError. Every
 * option is declared once in a member of Options, together with the modes that refuse it and the
 * function that parses its value; a registry of pointers to these members serves the parser, the
 * refusal check and the list of names. readInvocation parses the arguments, answers help, version
 * and template listing at once, then finds the mode, refuses options that do not fit it, and fills
 * the Invocation through readRules and readModeSettings. The mode must come first, because both
 * the refusals and the later settings depend on it. Helpers hand problems back as text, and the
 * first one ends the reading.
 */
#include "cli/invocation.h"

#include "cli/help_columns.h"
#include "cli/nearest_option.h"
#include "cli/print_command.h"
#include "cli/print_options.h"
#include "cli/stock_options.h"
#include "label/batch/default_jobs.h"
#include "label/batch/folder_beneath.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace cli {

namespace {

// A text item's option, named by its CSV column, with the length its text box takes.
DeclaredOption itemOption(label::TextItem item) {
    // The limit in the help is read from the layout, so a changed text box needs no change here.
    const int most = label::layoutOf(item).maxLength;
    const QString help =
        item == label::TextItem::Number
            ? QCoreApplication::translate("Invocation", "Number (up to %1 characters).").arg(most)
            : QCoreApplication::translate("Invocation", "Line %1 (up to %2 characters).")
                  .arg(static_cast<int>(item))
                  .arg(most);
    // Where the labels come from a CSV file the option is refused, since each row brings its own
    // text in the column of the same name.
    return {
        label::batch::itemKey(item), help, QStringLiteral("TEXT"), {{fromCsv, Refusal::CsvColumn}}};
}

// Parser of --encoding: the bytes naming the character set, or the message to show. Text of the
// user's own goes in through arg(), after translation, so the translated sentence stays the same
// for every name.
std::variant<QByteArray, QString> encodingNamed(const QString& name) {
    if (const std::optional<QByteArray> encoding = label::batch::knownEncoding(name)) {
        return *encoding;
    }
    return QCoreApplication::translate(
               "Invocation", "--encoding: no character set is called '%1'; give utf-8, or "
                             "cp932 for a CSV file from a Japanese spreadsheet")
        .arg(name);
}

// Parser of --format, which overrides the choice by extension. The message is the QString
// alternative, as in the other functions given to parsedBy.
std::variant<label::batch::Format, QString> formatOf(const QString& name) {
    if (const std::optional<label::batch::Format> format = label::batch::formatNamed(name)) {
        return *format;
    }
    return QCoreApplication::translate("Invocation", "--format takes bmp or png");
}

// Parser of --jobs. toInt clears `ok` for an empty text, for letters and for a number too large
// for int, while "0" and "-2" convert and are stopped by the comparison with 1.
std::variant<int, QString> jobCount(const QString& text) {
    bool ok = false;
    const int jobs = text.toInt(&ok);
    if (!ok || jobs < 1) {
        return QCoreApplication::translate("Invocation", "--jobs takes a number of 1 or more");
    }
    return jobs;
}

// The --out-dir folder, made when missing.
std::variant<QDir, QString> madeFolder(const QString& dir) {
    // mkpath also makes the missing parents and succeeds when the folder is already there, so a
    // second run into the same folder is no error.
    if (!QDir().mkpath(dir)) {
        return QCoreApplication::translate("Invocation",
                                           "cannot create the output folder '%1'; check its name "
                                           "and permissions")
            .arg(dir);
    }
    // A relative name stays relative in this QDir; readModeSettings asks for the absolute path
    // when it opens the folder.
    return QDir(dir);
}

// The options other than those for sheets and printing. Each entry in an option's last list pairs
// a set of modes with the reason for refusing the option there. Help texts are translated while an
// Options is constructed, so a translator has to be installed before that. declared() hands out
// pointers to the members, so an Options must outlive each registry made from it.
struct Options {
    DeclaredOption help{{"h", "help"},
                        QCoreApplication::translate("Invocation", "Show this help and exit.")};
    DeclaredOption version{{"v", "version"},
                           QCoreApplication::translate("Invocation", "Show the version and exit.")};
    // Backgrounds count from 0, so the highest number is one below backgroundCount: a count of 12
    // would be shown as 0-11. This only words the help; orderFromOptions passes the value on as it
    // was typed.
    DeclaredOption background{
        {"b", "background"},
        QCoreApplication::translate("Invocation", "Background number 0-%1 (default 0).")
            .arg(label::backgroundCount - 1),
        "N",
        {{fromCsv, Refusal::CsvColumn}}};
    DeclaredOption number = itemOption(label::TextItem::Number);
    DeclaredOption line1 = itemOption(label::TextItem::Line1);
    DeclaredOption line2 = itemOption(label::TextItem::Line2);
    DeclaredOption line3 = itemOption(label::TextItem::Line3);
    DeclaredOption editorTexts{
        "editor-texts", QCoreApplication::translate(
                            "Invocation", "Fill the texts left out (options not given, columns the "
                                          "CSV lacks) with the editor's start-up texts.")};
    // Batch refuses -o because every row names its own file. A batch laid out on sheets is another
    // mode and keeps -o, since all its rows go into one PDF.
    DeclaredOption output{
        {"o", "output"},
        QCoreApplication::translate("Invocation", "File to write; - writes to standard output."),
        "FILE",
        {{printing, Refusal::ForFiles}, {modes({Mode::Batch}), Refusal::CsvColumn}}};
    DeclaredOption parents{
        {"p", "parents"},
        QCoreApplication::translate("Invocation",
                                    "Make the missing folders of -o FILE, as mkdir -p does.")};
    DeclaredOption batch{
        "batch",
        QCoreApplication::translate(
            "Invocation", "Make one label per row of a CSV file; - reads standard input."),
        "CSV"};
    DeclaredOption outDir =
        DeclaredOption("out-dir",
                       QCoreApplication::translate(
                           "Invocation",
                           "Folder for relative output names, made when missing (default: current "
                           "folder)."),
                       "DIR", {{printing, Refusal::ForFiles}})
            .parsedBy(madeFolder);
    DeclaredOption allowOutside{
        "allow-outside",
        QCoreApplication::translate(
            "Invocation", "Let the CSV name outputs outside --out-dir (absolute, with .., or "
                          "through a link that leads out)."),
        {},
        {{printing, Refusal::ForFiles}}};
    DeclaredOption encoding =
        DeclaredOption("encoding",
                       QCoreApplication::translate(
                           "Invocation", "Character set of the CSV file, such as cp932 (Shift_JIS) "
                                         "from a Japanese spreadsheet (default: UTF-8; a BOM means "
                                         "UTF-8)."),
                       "NAME", {{fromOptions, Refusal::OnlyFromCsv}})
            .parsedBy(encodingNamed);
    DeclaredOption column =
        DeclaredOption("column",
                       QCoreApplication::translate(
                           "Invocation",
                           "Read column KEY (such as line1) from the CSV's column headed "
                           "HEADER, as the header writes it, in any language; repeat "
                           "for more."),
                       "KEY=HEADER", {{fromOptions, Refusal::OnlyFromCsv}})
            .parsedBy(label::batch::headerNames);
    // Fields are matched by position: "number,line1,,line2" takes fields 1, 2 and 4 and passes
    // over the third. --column looks up headers, which such a file does not have, so the two
    // exclude each other; readColumns makes that check.
    DeclaredOption columns =
        DeclaredOption("columns",
                       QCoreApplication::translate(
                           "Invocation", "The CSV has no header: its columns in order, such as "
                                         "number,line1,,line2 (an empty name skips that field)."),
                       "LIST", {{fromOptions, Refusal::OnlyFromCsv}})
            .parsedBy(label::batch::fixedColumns)
            .notWith(Conflict::ColumnsWithColumn, {{"column"}});
    // The three refusals together leave Mode::Batch, which is also the one mode where
    // readModeSettings reads the value. A change to one needs the same change to the other.
    DeclaredOption jobs =
        DeclaredOption(
            {"j", "jobs"},
            QCoreApplication::translate(
                "Invocation",
                "Labels made at once (default: the CPUs this run may use, at most 8; at most 64)."),
            "N",
            {{printing, Refusal::ForFiles},
             {sheets, Refusal::NotOnSheet},
             {modes({Mode::Label}), Refusal::OnlyInBatch}})
            .parsedBy(jobCount);
    // With printing and sheets refused, the format matters for single labels and plain batches,
    // the modes that write bitmap files.
    DeclaredOption format =
        DeclaredOption("format",
                       QCoreApplication::translate(
                           "Invocation", "Format bmp or png (default: by the extension)."),
                       "FORMAT", {{printing, Refusal::ForFiles}, {sheets, Refusal::NotOnSheet}})
            .parsedBy(formatOf);
    DeclaredOption force{{"f", "force"},
                         QCoreApplication::translate("Invocation", "Replace files that exist."),
                         {},
                         {{printing, Refusal::ForFiles}}};
    DeclaredOption strict{
        "strict", QCoreApplication::translate(
                      "Invocation", "Fail a label whose text runs off its room on the artwork, and "
                                    "refuse a CSV with columns no label takes.")};
    DeclaredOption quiet{{"q", "quiet"},
                         QCoreApplication::translate("Invocation",
                                                     "Print nothing but errors: no progress, "
                                                     "warnings or summary.")};
};

// One arg() call fills every %1 with the program's name, so a long name lengthens the usage lines.
// The lines are broken by hand here, and fitToColumns wraps again those that exceed 80 columns,
// keeping their indent and not breaking inside a bracketed group.
QString description() {
    return QCoreApplication::translate(
               "Invocation",
               "Makes 284x58 labels with the same pixels as the editor's export.\n"
               "\n"
               "  %1 [-b N] [--number T] [--line1 T] [--line2 T] [--line3 T] -o FILE\n"
               "  %1 --batch labels.csv [--out-dir DIR] [--jobs N]\n"
               "  %1 --batch labels.csv --sheet A4 [--crop-marks] -o labels.pdf\n"
               "  %1 --batch labels.csv --template Avery:L7160 [--first N]\n"
               "      [--copies N] -o labels.pdf\n"
               "  %1 --batch labels.csv [--sheet A4] --print[=QUEUE]\n"
               "      [--print-option NAME=VALUE]\n"
               "\n"
               "An omitted text is empty, so -o FILE alone draws the bare background;\n"
               "--editor-texts fills omitted texts with the editor's start-up texts. The CSV\n"
               "is UTF-8 (BOM allowed; --encoding cp932 reads a Japanese spreadsheet's) with\n"
               "a header row naming background,number,line1,line2,line3,output in any order\n"
               "(output required; a text column left out is an omitted text, an empty cell\n"
               "an empty text); other columns are left out with a warning, or refused with\n"
               "--strict. --column KEY=HEADER reads a column under a header of the file's\n"
               "own, and --columns a file without a header. A line break inside quotes\n"
               "breaks the label's line. Outputs may name sub-folders, which are made as\n"
               "needed; they must lie inside --out-dir unless --allow-outside is given, and\n"
               "a symbolic link there that leads outside is refused.\n"
               "\n"
               "The format follows the extension .bmp/.png (none: BMP) or --format. Over-long\n"
               "texts are not cut: that label fails. -o - writes the label to standard output,\n"
               "which must not be a terminal. A text whose ink runs off its room on the\n"
               "artwork (the number past the stripes, a line past the bar) gives a warning;\n"
               "with --strict that label fails. A batch ends with a summary line.\n"
               "\n"
               "Exit status: 0 every label written; 1 some label could not be made or\n"
               "written; 2 usage error (unknown option, bad option value, unreadable CSV\n"
               "file or header).")
        .arg(QCoreApplication::applicationName());
}

// Scripts may rely on this promise, so a change to how files are flushed or to the exit status has
// to change this text too. readInvocation sets it below description(), after an empty line.
QString durability() {
    return QCoreApplication::translate(
        "Invocation",
        "Exit status 0 means every label written is on the disk, contents and name: a\n"
        "single label is flushed with its folder before the program ends, a batch with\n"
        "one flush of each filesystem it wrote to. A label that could not be made\n"
        "durable is named and the exit status is 1.");
}

// The one label the command line describes.
label::batch::LabelOrder orderFromOptions(const QCommandLineParser& parser,
                                          const Options& options) {
    // Defaults go in first and the options that were given replace them, so the order of these
    // steps matters.
    label::batch::LabelOrder order;
    // Either empty texts or the editor's start-up texts, the same source that readRules uses for
    // columns a CSV lacks.
    order.texts = label::batch::textsLeftOut(parser.isSet(options.editorTexts));
    order.output = parser.value(options.output);
    // Without -b the order keeps the background that LabelOrder starts with.
    if (parser.isSet(options.background)) {
        order.background = parser.value(options.background);
    }
    // Indexed by the enum value of each text item, so the pointers must stand in the enum's order
    // and a new item needs its entry here. Otherwise a text would land on the wrong line or the
    // index would run past the end.
    const std::array itemOptions{&options.number, &options.line1, &options.line2, &options.line3};
    for (const label::TextItemLayout& layout : label::textItems) {
        const QCommandLineOption& option = *itemOptions[static_cast<std::size_t>(layout.item)];
        // Asks whether the option was given, not whether its value is empty: with --editor-texts,
        // --line1 "" still gives an empty first line instead of the editor's text.
        if (parser.isSet(option)) {
            label::textOf(order.texts, layout.item) = parser.value(option);
        }
    }
    return order;
}

// A new member of Options must be added here as well; otherwise the parser does not know it and
// refusedOption does not see it. The order is the one --help shows, and the pointers are valid as
// long as `options` is.
OptionRegistry declared(const Options& options) {
    return {&options.help,     &options.version, &options.background, &options.number,
            &options.line1,    &options.line2,   &options.line3,      &options.editorTexts,
            &options.output,   &options.batch,   &options.outDir,     &options.allowOutside,
            &options.encoding, &options.jobs,    &options.format,     &options.force,
            &options.strict,   &options.quiet,   &options.parents,    &options.column,
            &options.columns};
}

// Every option, in the order --help lists them.
OptionRegistry registryOf(const Options& options, const PrintOptions& print,
                          const PrintCommandOptions& printer) {
    // This file's options come first, then those for sheets, then those for the printer. Only
    // pointers are copied, so `print` and `printer` must outlive the result too.
    OptionRegistry all = declared(options);
    for (const OptionRegistry& more : {print.declared(), printer.declared()}) {
        all.insert(all.end(), more.begin(), more.end());
    }
    return all;
}

// Adds the options of Options alone, without those for sheets and printing; quietAsked needs no
// more.
void addOptions(QCommandLineParser& parser, const Options& options) {
    parser.addOptions(parserOptions(declared(options)));
}

// Qt's own message names no option the user may have meant.
QString parseProblem(const QCommandLineParser& parser, const QList<QCommandLineOption>& known) {
    // No unknown name means the parser failed for another reason, such as a missing value, and
    // Qt's text covers that.
    if (parser.unknownOptionNames().isEmpty()) {
        return parser.errorText();
    }
    // Short and long names both go in as candidates for the suggestion.
    QStringList names;
    for (const QCommandLineOption& option : known) {
        names << option.names();
    }
    // Only the first unknown name is reported. The list cannot be empty here, since that case
    // returned above.
    return unknownOptionMessage(parser.unknownOptionNames().constFirst(), names);
}

// modes() makes a set of one mode, which is then tested against the set of printing modes.
bool isPrinting(Mode mode) {
    return (modes({mode}) & printing) != 0;
}

// Three yes-or-no questions pick one of eight modes: laid out on sheets, from a CSV file, printed.
// "--batch a.csv -o out.pdf" is a SheetBatch, and "--batch a.csv --print" a PrintBatch. Nothing is
// refused here, so the result may be a mode that one of the given options does not fit;
// refusedOption finds that afterwards.
Mode modeOf(const QCommandLineParser& parser, const Options& options, const PrintOptions& print,
            const PrintCommandOptions& printer) {
    // A file name ending in .pdf, in upper or lower case, asks for a sheet even without a sheet
    // option. Without -o the value is empty and does not match.
    const bool sheet = parser.isSet(print[u"sheet"]) || parser.isSet(print[u"template"]) ||
                       parser.isSet(print[u"label-size"]) ||
                       parser.value(options.output).endsWith(u".pdf", Qt::CaseInsensitive);
    const bool batch = parser.isSet(options.batch);
    if (parser.isSet(printer.print)) {
        if (sheet) {
            return batch ? Mode::PrintSheetBatch : Mode::PrintSheet;
        }
        return batch ? Mode::PrintBatch : Mode::PrintLabel;
    }
    if (sheet) {
        return batch ? Mode::SheetBatch : Mode::Sheet;
    }
    return batch ? Mode::Batch : Mode::Label;
}

// Which field of the CSV is which column: --column, or --columns for a file without a header.
std::optional<QString> readColumns(const QCommandLineParser& parser, const Options& options,
                                   label::batch::CsvReading& reading) {
    // Strictness is kept twice: here for the columns of the CSV, and in run.rules for the labels
    // themselves.
    reading.strict = parser.isSet(options.strict);
    // Checked before either value is parsed, so a user who gives both options hears of the
    // conflict and not of a mistake in one of them.
    if (std::optional<QString> conflict =
            conflictingOption(parser, declared(options), {Conflict::ColumnsWithColumn})) {
        return conflict;
    }
    if (std::optional<QString> problem = readValue(parser, options.columns, reading.fixedColumns)) {
        return problem;
    }
    return readValue(parser, options.column, reading.headerNames);
}

// The settings of every mode: what to replace, how strictly, in which format and folder.
std::optional<QString> readRules(const QCommandLineParser& parser, const Options& options,
                                 Invocation& run) {
    // The plain switches cannot fail and are copied first. The values after them can, and the
    // order in which they are read decides which problem is reported when there are several.
    run.rules.replace = parser.isSet(options.force);
    run.rules.strict = parser.isSet(options.strict);
    run.quiet = parser.isSet(options.quiet);
    run.output = parser.value(options.output);
    run.reading.leftOut = label::batch::textsLeftOut(parser.isSet(options.editorTexts));
    if (std::optional<QString> problem =
            readValue(parser, options.encoding, run.reading.encoding)) {
        return problem;
    }
    if (std::optional<QString> problem = readColumns(parser, options, run.reading)) {
        return problem;
    }
    if (std::optional<QString> problem = readValue(parser, options.format, run.rules.format)) {
        return problem;
    }
    // Read last because parsing --out-dir makes the folder: a wrong encoding, column or format has
    // returned by now and leaves no new folder behind.
    if (std::optional<QString> problem = readValue(parser, options.outDir, run.rules.base)) {
        return problem;
    }
    return std::nullopt;
}

// What only some modes need.
std::optional<QString> readModeSettings(const QCommandLineParser& parser, const Options& options,
                                        const PrintOptions& print,
                                        const PrintCommandOptions& printer, Invocation& run) {
    const bool printed = isPrinting(run.mode);
    // Sheets take their layout from the sheet options, and all other modes, printed ones included,
    // take a bitmap scale instead.
    if ((modes({run.mode}) & sheets) != 0) {
        std::variant<label::SheetRequest, QString> request =
            sheetRequest(parser, print, run.warnings);
        if (const auto* problem = std::get_if<QString>(&request)) {
            return *problem;
        }
        // The message was ruled out just above, so std::get cannot throw here; the same pattern is
        // used for the scale and the print settings.
        run.sheet = std::get<label::SheetRequest>(std::move(request));
        // Printing needs no file. Otherwise a missing -o and an empty name are both caught here.
        if (!printed && run.output.isEmpty()) {
            return QCoreApplication::translate(
                "Invocation",
                "give the PDF to write with -o FILE, or -o - for the standard output");
        }
    } else {
        const std::variant<int, QString> scale = bitmapScale(parser, print);
        if (const auto* problem = std::get_if<QString>(&scale)) {
            return *problem;
        }
        run.rules.scale = std::get<int>(scale);
    }
    if (run.mode == Mode::Batch) {
        // A CSV may come from anyone; what the user typed is theirs.
        run.rules.confined = !parser.isSet(options.allowOutside);
        // Opened only after readRules has made the folder and set run.rules.base. The absolute
        // path is used because --out-dir may be relative.
        run.rules.baseFolder = label::batch::FolderHandle::open(run.rules.base.absolutePath());
        // The default is stored before --jobs is read; the other way round it would overwrite the
        // user's number.
        run.jobs = label::batch::defaultJobs();
        if (std::optional<QString> problem = readValue(parser, options.jobs, run.jobs)) {
            return problem;
        }
    }
    if (run.mode != Mode::Batch) {
        // -o names the user's own path: from the current folder whatever --out-dir says, into a
        // folder that must be there unless --parents is given.
        run.rules.base = QDir();
        run.rules.makeParents = parser.isSet(options.parents);
    }
    // Mode::Label only: sheets made their own check above, batch rows name their files, and
    // printing writes none.
    if (run.mode == Mode::Label && !parser.isSet(options.output)) {
        return QCoreApplication::translate("Invocation", "give the file to write with -o FILE");
    }
    // Exactly one source is filled, the CSV file's name or the single order, and run.mode tells
    // which one to use.
    if ((modes({run.mode}) & fromCsv) != 0) {
        run.csv = parser.value(options.batch);
    } else {
        run.single = orderFromOptions(parser, options);
    }
    if (printed) {
        // The CSV name is passed only when there is a CSV, so printSettings can tell a batch from
        // a single label.
        std::variant<PrintSettings, QString> settings = printSettings(
            parser, printer,
            (modes({run.mode}) & fromCsv) != 0 ? std::optional<QString>(run.csv) : std::nullopt);
        if (const auto* problem = std::get_if<QString>(&settings)) {
            return *problem;
        }
        run.print = std::get<PrintSettings>(std::move(settings));
        // A label the editor could not have drawn is the user's to fix before anything is sent.
        if (run.mode == Mode::PrintLabel || run.mode == Mode::PrintSheet) {
            // Needs run.single, which was filled above; in the CSV modes it holds no label, hence
            // the test of the mode. The number that a successful check gives is not used, only its
            // message.
            const std::variant<int, QString> drawable = label::batch::checkDrawing(run.single);
            if (const auto* problem = std::get_if<QString>(&drawable)) {
                return *problem;
            }
        }
    }
    return std::nullopt;
}

// --list-templates [WORD]: the usable templates, one a line, or why there are none.
std::variant<Invocation, Printout, UsageError> templatesListed(const QStringList& words) {
    // The word to look for is a positional argument, so an unquoted phrase such as "address label"
    // arrives as two words and is refused.
    if (words.size() > 1) {
        return UsageError{QCoreApplication::translate(
                              "Invocation", "--list-templates takes one word to look for, not '%1'")
                              .arg(words.join(u' '))};
    }
    // value(0) gives an empty string when no word was typed, where first() would need a list that
    // is not empty.
    const QString word = words.value(0);
    const QStringList lines = templateListing(word);
    // An empty listing without a word means that there are no templates at all; with a word it
    // means that none matched. Either way it is a usage error and not an empty printout.
    if (lines.isEmpty()) {
        return UsageError{word.isEmpty()
                              ? QCoreApplication::translate(
                                    "Invocation", "no template catalogue is installed (the package "
                                                  "glabels-data) and you have no templates of your "
                                                  "own in ~/.glabels")
                              : QCoreApplication::translate(
                                    "Invocation", "no template's name or description holds '%1'")
                                    .arg(word)};
    }
    // join() puts line ends only between the lines, so the last one gets its own.
    return Printout{lines.join(u'\n') + u'\n'};
}

} // namespace

// The checks run from general to particular, and the first that applies decides. A line that does
// not parse is an error even with --help, while --help and --version win over all later checks,
// such as a missing -o. `arguments` starts with the program's name, which Qt's parser skips.
// `outputIsTerminal` matters only for the last check.
std::variant<Invocation, Printout, UsageError> readInvocation(const QStringList& arguments,
                                                              bool outputIsTerminal) {
    QCommandLineParser parser;
    parser.setApplicationDescription(description() + QStringLiteral("\n\n") + durability());
    // These three must live until the function returns, because `registry` points into them.
    const Options options;
    const PrintOptions print;
    const PrintCommandOptions printer;
    const OptionRegistry registry = registryOf(options, print, printer);
    const QList<QCommandLineOption> known = parserOptions(registry);
    parser.addOptions(known);

    // parse() reports failure to this function, where process() would print the message and end
    // the program itself. The arguments are adapted first because --print may stand with or
    // without a queue, which Qt's options do not offer.
    if (!parser.parse(withOptionalPrintValue(arguments, known))) {
        return UsageError{parseProblem(parser, known)};
    }
    // The text is wrapped last, after --print has its final form, so that the lines are measured
    // as they will be shown.
    if (parser.isSet(options.help)) {
        return Printout{fitToColumns(withOptionalPrintValueShown(parser.helpText()), 80)};
    }
    if (parser.isSet(options.version)) {
        return Printout{QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                      QCoreApplication::applicationVersion())};
    }
    // Has to come before the check for unexpected arguments, which would refuse the word to look
    // for.
    if (parser.isSet(print[u"list-templates"])) {
        auto listed = templatesListed(parser.positionalArguments());
        const QStringList warnings = catalogueWarnings({});
        // The visitor sets the same member whichever alternative is held, so Invocation, Printout
        // and UsageError must each have `warnings`.
        std::visit([&warnings](auto& result) { result.warnings = warnings; }, listed);
        return listed;
    }
    // Asked before the general check below, which would take a queue typed as its own word for a
    // misplaced label text.
    if (std::optional<QString> misplaced =
            queueAsSeparateWord(arguments, known, parser.positionalArguments())) {
        return UsageError{*misplaced};
    }
    // Catches a text typed without its option, as in "Hello -o a.png", which would otherwise be
    // dropped without a word.
    if (!parser.positionalArguments().isEmpty()) {
        return UsageError{
            QCoreApplication::translate("Invocation",
                                        "unexpected argument '%1'; pass texts with --line1 etc.")
                .arg(parser.positionalArguments().join(u' '))};
    }
    Invocation run;
    run.mode = modeOf(parser, options, print, printer);
    // Comes before any value is read, so an --out-dir that the mode refuses does not get its
    // folder made.
    if (std::optional<QString> refused = refusedOption(parser, registry, run.mode)) {
        return UsageError{*refused};
    }
    if (std::optional<QString> problem = readRules(parser, options, run)) {
        return UsageError{*problem};
    }
    // The list is assigned, not appended to, so this must stay ahead of readModeSettings, which
    // passes run.warnings on to sheetRequest. If that step fails, the warnings go out with the
    // error and may help explain it.
    if (parser.isSet(print[u"template"])) {
        run.warnings = catalogueWarnings(parser.value(print[u"template"]));
    }
    if (std::optional<QString> problem = readModeSettings(parser, options, print, printer, run)) {
        return UsageError{*problem, run.warnings};
    }
    // "-" can remain only where -o is accepted: single labels and PDF sheets. Plain batches and
    // printing have refused it already.
    if (run.mode != Mode::Batch && run.output == u"-" && outputIsTerminal) {
        return UsageError{QCoreApplication::translate(
            "Invocation", "will not write a picture to a terminal; redirect standard output to a "
                          "file or a pipe")};
    }
    return run;
}

// Answers from the raw arguments, so it works even when readInvocation gives an error and no
// Invocation to ask.
bool quietAsked(const QStringList& arguments) {
    QCommandLineParser parser;
    const Options options;
    addOptions(parser, options);
    // The result is ignored on purpose: the sheet and print options are unknown to this parser,
    // but Qt notes an unknown option and goes on, so a -q after it is still found.
    parser.parse(arguments);
    return parser.isSet(options.quiet);
}

// One list per option, in the order of --help, with the names as declared and without dashes:
// {"q", "quiet"} for an option with a short form, {"batch"} for one without. The names are copied
// out before the local options go.
QList<QStringList> optionNames() {
    const Options options;
    const PrintOptions print;
    const PrintCommandOptions printer;
    QList<QStringList> names;
    for (const DeclaredOption* option : registryOf(options, print, printer)) {
        names << option->names();
    }
    return names;
}

} // namespace cli
