// Prints every option of the renderer's registry, one a line with all its names (-o --output),
// so that scripts can hold the manual pages and completions against the registry itself.
#include "cli/invocation.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    const QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    for (const QStringList& names : cli::optionNames()) {
        QStringList dashed;
        for (const QString& name : names) {
            dashed << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        }
        out << dashed.join(u' ') << '\n';
    }
    return 0;
}
