#pragma once

#include "cli/option_registry.h"

#include "label/sheet/sheet_request.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <variant>
#include <vector>

// The options that size a label for print: sheets of labels as PDF, and bitmaps at a multiple
// of the natural size.
namespace cli {

// The options that shape a sheet or a bitmap's size, declared in print_options.cpp and found
// there by name, so that an option is one entry of the table and the reading of its value.
class PrintOptions {
public:
    PrintOptions();

    // The option called `name`; a name not declared is a fault of the program.
    const DeclaredOption& operator[](QStringView name) const;

    OptionRegistry declared() const;
    QList<QCommandLineOption> all() const;

private:
    std::vector<DeclaredOption> options_;
};

inline constexpr int maxScale = 8;

// What the sheet options ask for, or the message of a usage error: A4 unless --sheet names
// another. A sheet that has no room for one label, or one past the limits of a layout, is
// refused here, before anything is drawn. Which options go with a sheet at all is the
// invocation's to check. What the user should know of a request that is made (a template's
// flaw passed over, print too small to read) goes to `warnings`.
std::variant<label::SheetRequest, QString>
sheetRequest(const QCommandLineParser& parser, const PrintOptions& options, QStringList& warnings);

// The bitmap scale, 1 unless --scale is given, or the message of a usage error.
std::variant<int, QString> bitmapScale(const QCommandLineParser& parser,
                                       const PrintOptions& options);

} // namespace cli
