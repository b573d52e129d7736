#pragma once

#include "cli/option_registry.h"
#include "label/batch/csv_schema.h"
#include "label/batch/label_order.h"

#include "label/sheet/sheet_request.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <variant>
#include <vector>

// The command line read once: which of the program's modes it asks for, with every setting
// that mode needs, checked. Adding an option is a member of Options (invocation.cpp), declared
// with the modes that refuse it, and the setting it gives here.
namespace cli {

// Where --print sends the labels and how the job is made.
struct PrintSettings {
    QString queue; // empty: the default destination
    std::vector<std::pair<QByteArray, QByteArray>> options;
    QString title;
};

struct Invocation {
    Mode mode = Mode::Label;
    label::batch::OutputRules rules;
    bool quiet = false;
    QString output;                   // -o as given; "-" for the standard output
    label::batch::LabelOrder single;  // Label and Sheet
    QString csv;                      // Batch and SheetBatch; "-" for standard input
    label::batch::CsvReading reading; // the CSV's character set, and every mode's texts left out
    int jobs = 0;                     // Batch
    label::SheetRequest sheet;        // Sheet and SheetBatch, PrintSheet and PrintSheetBatch
    PrintSettings print;              // the print modes
    QStringList warnings;             // about the command line as a whole, said once before any row
};

// Text to print on the standard output before a successful exit: --help, --version.
struct Printout {
    QString text;
    QStringList warnings = {};
};

// A usage error: the command line cannot be run as it is.
struct UsageError {
    QString message;
    QStringList warnings = {};
};

// Reads and checks the whole command line (arguments[0] is the program). `outputIsTerminal`
// says whether the standard output is a terminal, where no picture is written. Making the
// --out-dir folder is the one thing done on the way.
std::variant<Invocation, Printout, UsageError> readInvocation(const QStringList& arguments,
                                                              bool outputIsTerminal);

// Whether --quiet is among the arguments, whatever else is wrong with them.
bool quietAsked(const QStringList& arguments);

// The names of every option the program takes, an option a list, in the order --help lists
// them.
QList<QStringList> optionNames();

} // namespace cli
