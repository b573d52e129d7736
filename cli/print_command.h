#pragma once

#include "cli/invocation.h"
#include "label/batch/label_order.h"

#include "label/sheet/sheet_request.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// Sending labels to a print server instead of writing files: the options, and the run.
namespace cli {

struct PrintCommandOptions {
    PrintCommandOptions();

    DeclaredOption print;
    DeclaredOption printOption;
    DeclaredOption title;

    OptionRegistry declared() const;
    QList<QCommandLineOption> all() const;
};

// The arguments with a bare --print given its empty value: the toolkit's parser knows no option
// whose value may be left out. An argument that is the value of the option before it, or
// follows "--", is left alone.
QStringList withOptionalPrintValue(const QStringList& arguments,
                                   const QList<QCommandLineOption>& options);

// The message for a printer named as the word after a bare --print, which the toolkit takes for
// an argument of its own; nothing when `positional` holds no such word.
std::optional<QString> queueAsSeparateWord(const QStringList& arguments,
                                           const QList<QCommandLineOption>& options,
                                           const QStringList& positional);

// The help with --print shown as taking its value after "=" or none.
QString withOptionalPrintValueShown(QString help);

// Reads --print, --print-option and --title; the message of a usage error. `csv` names the
// batch, for the default title.
std::variant<PrintSettings, QString> printSettings(const QCommandLineParser& parser,
                                                   const PrintCommandOptions& options,
                                                   const std::optional<QString>& csv);

// One print run: what to print and where.
struct PrintRun {
    PrintSettings print;
    std::optional<label::SheetRequest> sheet; // none: labels at natural size, one a page
    std::optional<QString> csv;               // "-" for the standard input
    label::batch::LabelOrder single;          // when there is no CSV
    bool strict = false;
    label::batch::CsvReading reading{}; // the CSV's character set and its texts left out
};

// The run an invocation of one of the print modes asks for.
PrintRun printRunOf(const Invocation& invocation);

// Where the run's messages go as they arise; warnings and the summary may be dropped (--quiet).
struct PrintVoice {
    std::function<void(const QString&)> error;
    std::function<void(const QString&)> warning;
    std::function<void(const QString&)> summary;
    bool progress = true;
};

// Draws the labels and sends them as one job: a sheet run as its PDF with the sheet's paper
// and no scaling, other labels one a page of the queue's own paper at its printable corner.
// Returns whether every label was sent, or the message of a usage error, in which case nothing
// was sent. A failure of the server or an interruption cancels the job; nothing is left half
// sent.
std::variant<bool, QString> runPrint(const PrintRun& run, const PrintVoice& voice);

} // namespace cli
