#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <vector>

// The options of the renderer, each declared once with its help and the modes that refuse it.
namespace cli {

enum class Mode {
    Label,      // one bitmap from the options
    Batch,      // a bitmap per CSV row
    Sheet,      // the one label of the options on a sheet
    SheetBatch, // every CSV row on sheets
    // The same four sent to a print server (--print) instead of written.
    PrintLabel,
    PrintBatch,
    PrintSheet,
    PrintSheetBatch,
};

// The modes as a set.
using Modes = unsigned;

constexpr Modes modes(std::initializer_list<Mode> list) {
    Modes set = 0;
    for (const Mode mode : list) {
        set |= 1U << static_cast<unsigned>(mode);
    }
    return set;
}

inline constexpr Modes bitmaps =
    modes({Mode::Label, Mode::Batch, Mode::PrintLabel, Mode::PrintBatch});
inline constexpr Modes sheets =
    modes({Mode::Sheet, Mode::SheetBatch, Mode::PrintSheet, Mode::PrintSheetBatch});
inline constexpr Modes fromCsv =
    modes({Mode::Batch, Mode::SheetBatch, Mode::PrintBatch, Mode::PrintSheetBatch});
inline constexpr Modes printing =
    modes({Mode::PrintLabel, Mode::PrintBatch, Mode::PrintSheet, Mode::PrintSheetBatch});
inline constexpr Modes writing = modes({Mode::Label, Mode::Batch, Mode::Sheet, Mode::SheetBatch});
inline constexpr Modes fromOptions =
    modes({Mode::Label, Mode::Sheet, Mode::PrintLabel, Mode::PrintSheet});

// Why an option is refused in a mode that does not take it, in the order the refusals are
// checked: of two options refused, the one of the earlier kind is named. A mistyped command
// sends nothing, so no option that names or shapes a file goes with --print, whatever else
// is wrong.
enum class Refusal {
    ForFiles,
    OnlyWithPrint,
    OnlyOnSheet,
    ScaleOnSheet,
    NotOnSheet,
    CsvColumn,
    OnlyInBatch,
    OnlyFromCsv,
};

struct RefusedIn {
    Modes modes;
    Refusal why;
};

// An option as the toolkit's parser takes it, with the modes that refuse it; an option that
// refuses none is taken in every mode.
class DeclaredOption : public QCommandLineOption {
public:
    DeclaredOption(const QString& name, const QString& help, const QString& valueName = {},
                   std::vector<RefusedIn> refusals = {});
    DeclaredOption(const QStringList& names, const QString& help, const QString& valueName = {},
                   std::vector<RefusedIn> refusals = {});

    const std::vector<RefusedIn>& refusals() const { return refusals_; }

private:
    std::vector<RefusedIn> refusals_;
};

// The options in the order --help lists them.
using OptionRegistry = std::vector<const DeclaredOption*>;

QList<QCommandLineOption> parserOptions(const OptionRegistry& registry);

// The message of the first option given that `mode` refuses, if any.
std::optional<QString> refusedOption(const QCommandLineParser& parser,
                                     const OptionRegistry& registry, Mode mode);

} // namespace cli
