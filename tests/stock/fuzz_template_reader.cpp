// libFuzzer target: the template readers as a run meets them. The input is up to four files,
// separated by a line "@@@@": the catalogue's file of templates, one of the user's own, the
// page names, and a file named with --template (the catalogue's XML or a sheet file). The
// catalogue is read from them, every template it lists looked up and the named file read, and
// each answer checked: a template listed as usable is found and can be laid out; one that is
// not is refused in a message of a line, whatever the files hold.
#include "cli/stock_file.h"
#include "label/stock/stock_template.h"
#include "label/stock/template_catalogue.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <variant>

#include <unistd.h>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Far more than any message needs once what it quotes of a file is cut to a line; less than a
// file of names listed whole would take.
constexpr qsizetype longestMessage = 2048;

// One folder for the process, its files rewritten by every input.
const QString& folder() {
    static const QString made = [] {
        QByteArray name = QDir::tempPath().toLocal8Bit() + "/fuzz-templates-XXXXXX";
        require(::mkdtemp(name.data()) != nullptr);
        const QString path = QString::fromLocal8Bit(name);
        require(QDir(path).mkpath(QStringLiteral("system")) &&
                QDir(path).mkpath(QStringLiteral("user")));
        return path;
    }();
    return made;
}

void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    require(file.write(content) == content.size());
}

void checkStock(const label::stock::StockTemplate& stock) {
    require(!label::stock::cellProblem(stock));
    require(stock.perSheet() > 0);
    require(stock.page.width() > 0 && stock.page.height() > 0);
}

void checkMessage(const QString& message) {
    require(!message.isEmpty());
    require(message.size() < longestMessage);
}

void readCatalogue(const label::stock::TemplateCatalogue& catalogue) {
    const QList<label::stock::ListedTemplate> listed = catalogue.listing({});
    require(listed.size() == catalogue.size());
    for (const label::stock::ListedTemplate& item : listed) {
        require(catalogue.holds(item.name));
        try {
            const label::stock::StockTemplate stock = catalogue.find(item.name);
            require(item.usable);
            checkStock(stock);
        } catch (const label::stock::StockError& error) {
            require(!item.usable);
            checkMessage(error.message());
        }
    }
}

void readNamedFile(const QString& path, const label::stock::TemplateCatalogue& catalogue) {
    const auto stock = cli::stockFromTemplateFile(path, catalogue);
    if (const auto* problem = std::get_if<QString>(&stock)) {
        require(problem->contains(path));
        checkMessage(*problem);
        return;
    }
    checkStock(std::get<label::stock::StockTemplate>(stock));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArrayList files = input.split('\n');
    // Back into the four files, each of the lines before its separator.
    QByteArrayList parts{QByteArray()};
    for (const QByteArray& line : files) {
        if (line == "@@@@" && parts.size() < 4) {
            parts << QByteArray();
        } else {
            parts.back() += line + '\n';
        }
    }
    while (parts.size() < 4) {
        parts << QByteArray();
    }
    const QString root = folder();
    write(root + QStringLiteral("/system/fuzzed-templates.xml"), parts[0]);
    write(root + QStringLiteral("/user/fuzzed.template"), parts[1]);
    write(root + QStringLiteral("/paper-sizes.xml"), parts[2]);
    write(root + QStringLiteral("/named.sheet"), parts[3]);

    label::stock::CataloguePlaces places;
    places.systemFolders << root + QStringLiteral("/system");
    places.userFolders << root + QStringLiteral("/user");
    places.paperSizes = root + QStringLiteral("/paper-sizes.xml");
    require(label::stock::TemplateCatalogue::passedOver(places).isEmpty());
    const label::stock::TemplateCatalogue catalogue(places);
    readCatalogue(catalogue);
    readNamedFile(root + QStringLiteral("/named.sheet"), catalogue);
    return 0;
}
