/*
 * Keeps the rules on which command-line options may be used together or in which mode, and finds
 * the first one a command line breaks. An option carries refusals, tied to the mode of the run,
 * and conflicts, tied to the other options given. The registry first supplies the parser's
 * options; once the parser has read the arguments, the two searches walk the same registry and
 * return either a message or nothing. Both put the kind of rule before the registry's order, so
 * the order of typing does not decide which problem is reported.
 */
#include "cli/option_registry.h"

#include <QCoreApplication>

#include <stdexcept>
#include <utility>

namespace cli {

DeclaredOption::DeclaredOption(const QString& name, const QString& help, const QString& valueName,
                               std::vector<RefusedIn> refusals)
    : QCommandLineOption(name, help, valueName), refusals_(std::move(refusals)) {}

DeclaredOption::DeclaredOption(const QStringList& names, const QString& help,
                               const QString& valueName, std::vector<RefusedIn> refusals)
    : QCommandLineOption(names, help, valueName), refusals_(std::move(refusals)) {}

// Works on a temporary, so rules can be chained onto a declaration, and returns by value because a
// reference would outlive that temporary. `needed` is left at its default here.
DeclaredOption DeclaredOption::notWith(Conflict why, std::vector<OtherOption> others) && {
    conflicts_.push_back({why, std::move(others)});
    return std::move(*this);
}

// The reverse of notWith: the trailing true sets `needed`, so the option clashes when none of
// `others` is given. Any one of them satisfies the rule.
DeclaredOption DeclaredOption::onlyWith(Conflict why, std::vector<OtherOption> others) && {
    conflicts_.push_back({why, std::move(others), true});
    return std::move(*this);
}

QList<QCommandLineOption> parserOptions(const OptionRegistry& registry) {
    QList<QCommandLineOption> options;
    for (const DeclaredOption* option : registry) {
        // Only the QCommandLineOption part is copied. The refusals and conflicts stay behind in
        // the registry, which therefore has to be at hand for the later checks.
        options << *option;
    }
    return options;
}

namespace {

// Some kinds show the option's last name and others its first, in both cases after two dashes. An
// option with a short and a long name needs the long one at the end its refusals use, or the
// message shows a form nobody types.
QString refusalMessage(const QCommandLineOption& option, Refusal why) {
    switch (why) {
    case Refusal::CsvColumn:
        return QCoreApplication::translate("OptionRegistry",
                                           "--%1 cannot go with --batch; use a CSV column")
            .arg(option.names().constLast());
    case Refusal::NotOnSheet:
        return QCoreApplication::translate("OptionRegistry", "--%1 does not go with a PDF sheet")
            .arg(option.names().constLast());
    case Refusal::OnlyInBatch:
        return QCoreApplication::translate("OptionRegistry", "--jobs goes with --batch");
    case Refusal::OnlyOnSheet:
        return QCoreApplication::translate("OptionRegistry",
                                           "--%1 goes with --sheet or a PDF output")
            .arg(option.names().constFirst());
    case Refusal::OnlyFromCsv:
        return QCoreApplication::translate("OptionRegistry", "--%1 goes with --batch")
            .arg(option.names().constFirst());
    case Refusal::ForFiles:
        return QCoreApplication::translate("OptionRegistry",
                                           "--%1 is for files and does not go with --print")
            .arg(option.names().constLast());
    case Refusal::OnlyWithPrint:
        return QCoreApplication::translate("OptionRegistry", "--%1 goes with --print")
            .arg(option.names().constFirst());
    case Refusal::ScaleOnSheet:
        return QCoreApplication::translate(
            "OptionRegistry",
            "--scale is for bitmaps; to print sheets of larger labels use --scale-to");
    }
    return {};
}

// `other` is null when the clash is that a needed option is absent. The stock and template page
// kinds print its name, so they belong to notWith rules, where a clash always has a given option
// to point to.
QString conflictMessage(const QCommandLineOption& option, Conflict why,
                        const QCommandLineOption* other) {
    const QString name = QStringLiteral("--") + option.names().constFirst();
    const QString otherName =
        other != nullptr ? QStringLiteral("--") + other->names().constFirst() : QString();
    switch (why) {
    case Conflict::ColumnsWithColumn:
        return QCoreApplication::translate(
            "OptionRegistry", "--columns is for a CSV without a header and does not go with "
                              "--column; name the columns in --columns alone");
    case Conflict::OnLabelPages:
        return QCoreApplication::translate("OptionRegistry", "--%1 does not go with --sheet label")
            .arg(option.names().constFirst());
    case Conflict::FigureAlone:
        return QCoreApplication::translate("OptionRegistry", "%1 goes with --label-size").arg(name);
    case Conflict::TurnAlone:
        return QCoreApplication::translate("OptionRegistry",
                                           "--no-turn goes with --template or --label-size");
    case Conflict::SizeAlone:
        return QCoreApplication::translate(
            "OptionRegistry", "--label-size needs --labels, the labels across and down as CxR");
    case Conflict::StockGrid:
    case Conflict::StockCuts:
    case Conflict::TemplatePage:
        return QCoreApplication::translate("OptionRegistry",
                                           "%1 does not go with %2: the stock gives the %3")
            .arg(
                name, otherName,
                why == Conflict::StockCuts
                    ? QCoreApplication::translate("OptionRegistry",
                                                  "cut labels (try --outline for a test print)")
                    : QCoreApplication::translate("OptionRegistry", "page and its labels' places"));
    }
    return {};
}

// The first of `others` given, if any.
const DeclaredOption* firstGiven(const QCommandLineParser& parser, const OptionRegistry& registry,
                                 const std::vector<OtherOption>& others) {
    for (const OtherOption& other : others) {
        // The lookup comes before the isSet test, so a rule naming an undeclared option throws as
        // soon as it is examined, even if the user never typed that name.
        const DeclaredOption& option = optionNamed(registry, other.name);
        // An empty value matches the option however it was given. Otherwise the value must match
        // too, case aside: an entry for sheet with the value "label" is met by "--sheet Label" but
        // not by "--sheet a4".
        if (parser.isSet(option) &&
            (other.value.isEmpty() ||
             parser.value(option).compare(other.value, Qt::CaseInsensitive) == 0)) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

// Matches any of an option's names exactly, without dashes. A miss is a mistake in the
// declarations rather than in the user's input, hence an exception and not a message.
const DeclaredOption& optionNamed(const OptionRegistry& registry, QStringView name) {
    for (const DeclaredOption* option : registry) {
        if (option->names().contains(name)) {
            return *option;
        }
    }
    throw std::logic_error("no option --" + name.toString().toStdString() + " is declared");
}

// The order of `kinds` is the order of importance: every option is tried for the first kind before
// any is tried for the second. Within a kind, the registry's order decides.
std::optional<QString> conflictingOption(const QCommandLineParser& parser,
                                         const OptionRegistry& registry,
                                         std::initializer_list<Conflict> kinds) {
    for (const Conflict kind : kinds) {
        for (const DeclaredOption* option : registry) {
            if (!parser.isSet(*option)) {
                continue;
            }
            for (const ConflictWith& conflict : option->conflicts()) {
                if (conflict.why != kind) {
                    continue;
                }
                const DeclaredOption* other = firstGiven(parser, registry, conflict.others);
                // With `needed` false, finding another option is the clash; with it true, finding
                // none is. For an onlyWith rule, a null `other` gives true == true and is
                // reported, while a found one gives false == true and passes.
                if ((other == nullptr) == conflict.needed) {
                    return conflictMessage(*option, kind, other);
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> refusedOption(const QCommandLineParser& parser,
                                     const OptionRegistry& registry, Mode mode) {
    const Modes current = modes({mode});
    // The numeric order of Refusal sets which message wins when several options are refused, so
    // reordering its enumerators changes what users see. A new kind must lie between these two
    // ends, or it is never reported.
    for (auto kind = static_cast<int>(Refusal::ForFiles);
         kind <= static_cast<int>(Refusal::OnlyFromCsv); ++kind) {
        for (const DeclaredOption* option : registry) {
            for (const RefusedIn& refusal : option->refusals()) {
                // One refusal can cover several modes as a bit mask, so sharing a single bit with
                // the current mode is enough.
                if (static_cast<int>(refusal.why) == kind && (refusal.modes & current) != 0 &&
                    parser.isSet(*option)) {
                    return refusalMessage(*option, refusal.why);
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace cli
