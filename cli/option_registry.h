#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <any>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

// The options of the renderer, each declared once with its help, the modes and the other
// options that refuse it, and the parser of its value.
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

// Why an option does not go with others given beside it. Unlike the modes, they are checked
// where the reading of the values has got to, a few kinds at a time; of two options refused,
// the one of the earlier kind in that list is named.
enum class Conflict {
    ColumnsWithColumn, // --columns beside --column
    OnLabelPages,      // beside --sheet label
    FigureAlone,       // a figure of the stock's box without --label-size
    TurnAlone,         // --no-turn without stock
    SizeAlone,         // --label-size without --labels
    StockGrid,         // beside stock, which places the labels itself
    StockCuts,         // beside stock, which is cut already
    TemplatePage,      // beside --template, which gives the page and its labels
};

// Another option, given at all or, with a value, given with that value (letter case aside).
struct OtherOption {
    QString name;
    QString value = {};
};

// The options one is refused beside, or, when it is `needed`, without one of which it is.
struct ConflictWith {
    Conflict why;
    std::vector<OtherOption> others;
    bool needed = false;
};

// An option as the toolkit's parser takes it, with the modes and the other options that refuse
// it, and how its value is read; an option that refuses none is taken in every mode.
class DeclaredOption : public QCommandLineOption {
public:
    DeclaredOption(const QString& name, const QString& help, const QString& valueName = {},
                   std::vector<RefusedIn> refusals = {});
    DeclaredOption(const QStringList& names, const QString& help, const QString& valueName = {},
                   std::vector<RefusedIn> refusals = {});

    // Refused when any of `others` is given.
    DeclaredOption notWith(Conflict why, std::vector<OtherOption> others) &&;
    // Refused unless one of `others` is given.
    DeclaredOption onlyWith(Conflict why, std::vector<OtherOption> others) &&;

    // Its value read by `reader`: a callable taking the text (the last one given, as the
    // toolkit's value() is) or, for an option given more than once, every text, then whatever
    // its reader hands on, and giving the value or the message of a usage error.
    template <typename Parse> DeclaredOption parsedBy(Parse reader) && {
        keepParser(std::function{std::move(reader)});
        return std::move(*this);
    }

    const std::vector<RefusedIn>& refusals() const { return refusals_; }
    const std::vector<ConflictWith>& conflicts() const { return conflicts_; }

    // The value of `texts` as the declared parser reads it; asking for another type than it
    // gives is a fault of the program.
    template <typename Value, typename... Context>
    std::variant<Value, QString> parseValue(const QStringList& texts,
                                            const Context&... context) const {
        using Reader = std::function<std::variant<Value, QString>(const QStringList&, Context...)>;
        const auto* reader = std::any_cast<Reader>(&parser_);
        if (reader == nullptr) {
            throw std::logic_error("option --" + names().constLast().toStdString() +
                                   " has no parser of this type");
        }
        return (*reader)(texts, context...);
    }

private:
    template <typename Value, typename... Context>
    void
    keepParser(std::function<std::variant<Value, QString>(const QString&, Context...)> reader) {
        parser_ = std::function<std::variant<Value, QString>(const QStringList&, Context...)>(
            [reader = std::move(reader)](const QStringList& texts, Context... context) {
                return reader(texts.constLast(), context...);
            });
    }
    template <typename Value, typename... Context>
    void
    keepParser(std::function<std::variant<Value, QString>(const QStringList&, Context...)> reader) {
        parser_ = std::move(reader);
    }

    std::vector<RefusedIn> refusals_;
    std::vector<ConflictWith> conflicts_;
    std::any parser_;
};

// The options in the order --help lists them.
using OptionRegistry = std::vector<const DeclaredOption*>;

QList<QCommandLineOption> parserOptions(const OptionRegistry& registry);

// The option of the registry called `name`; a name it lacks is a fault of the program.
const DeclaredOption& optionNamed(const OptionRegistry& registry, QStringView name);

// The message of the first option given that `mode` refuses, if any.
std::optional<QString> refusedOption(const QCommandLineParser& parser,
                                     const OptionRegistry& registry, Mode mode);

// The message of the first option given that another refuses, for the kinds in the order given;
// the others are named in the registry.
std::optional<QString> conflictingOption(const QCommandLineParser& parser,
                                         const OptionRegistry& registry,
                                         std::initializer_list<Conflict> kinds);

// `into` read from `option` by its declared parser when the option is given, else left as it
// is; the message of a usage error.
template <typename Value, typename... Context>
std::optional<QString> readValue(const QCommandLineParser& parser, const DeclaredOption& option,
                                 Value& into, const Context&... context) {
    if (!parser.isSet(option)) {
        return std::nullopt;
    }
    std::variant<Value, QString> value =
        option.parseValue<Value>(parser.values(option), context...);
    if (auto* problem = std::get_if<QString>(&value)) {
        return std::move(*problem);
    }
    into = std::get<Value>(std::move(value));
    return std::nullopt;
}

template <typename Value, typename... Context>
std::optional<QString> readValue(const QCommandLineParser& parser, const DeclaredOption& option,
                                 std::optional<Value>& into, const Context&... context) {
    Value value{};
    std::optional<QString> problem = readValue(parser, option, value, context...);
    if (!problem && parser.isSet(option)) {
        into = std::move(value);
    }
    return problem;
}

} // namespace cli
