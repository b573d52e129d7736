#include "cli/option_registry.h"

#include <QCoreApplication>

#include <utility>

namespace cli {

DeclaredOption::DeclaredOption(const QString& name, const QString& help, const QString& valueName,
                               std::vector<RefusedIn> refusals)
    : QCommandLineOption(name, help, valueName), refusals_(std::move(refusals)) {}

DeclaredOption::DeclaredOption(const QStringList& names, const QString& help,
                               const QString& valueName, std::vector<RefusedIn> refusals)
    : QCommandLineOption(names, help, valueName), refusals_(std::move(refusals)) {}

QList<QCommandLineOption> parserOptions(const OptionRegistry& registry) {
    QList<QCommandLineOption> options;
    for (const DeclaredOption* option : registry) {
        options << *option;
    }
    return options;
}

namespace {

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

} // namespace

std::optional<QString> refusedOption(const QCommandLineParser& parser,
                                     const OptionRegistry& registry, Mode mode) {
    const Modes current = modes({mode});
    for (auto kind = static_cast<int>(Refusal::ForFiles);
         kind <= static_cast<int>(Refusal::OnlyFromCsv); ++kind) {
        for (const DeclaredOption* option : registry) {
            for (const RefusedIn& refusal : option->refusals()) {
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
