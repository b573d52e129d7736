#include "platform/draw/font_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>
#include <vector>

namespace platform::fonts {

namespace {

QString home() {
    return QDir::homePath();
}

QString xdgConfigHome() {
    const QString named = qEnvironmentVariable("XDG_CONFIG_HOME");
    return named.isEmpty() ? home() + QStringLiteral("/.config") : named;
}

// Where fontconfig looks for a file named without a folder: FONTCONFIG_PATH, then its own.
QString searched(const QString& name) {
    QStringList places = qEnvironmentVariable("FONTCONFIG_PATH").split(u':', Qt::SkipEmptyParts);
    places << QStringLiteral("/etc/fonts");
    for (const QString& place : places) {
        QString path = place + u'/' + name;
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return {};
}

// The file an include or the starting name stands for, as fontconfig resolves it.
QString resolved(const QString& name, const QString& prefix) {
    if (prefix == u"xdg") {
        return xdgConfigHome() + u'/' + name;
    }
    if (name.startsWith(u'~')) {
        return home() + name.mid(1);
    }
    if (name.startsWith(u'/')) {
        return name;
    }
    return searched(name);
}

class Inliner {
public:
    // Each file's own elements, in the order fontconfig applies them.
    std::vector<QString> files;

    // Reads the file or folder `path` as fontconfig does; false for what cannot be followed.
    bool load(const QString& path) {
        const QFileInfo info(path);
        if (!info.exists()) {
            return true;
        }
        const QString real = info.canonicalFilePath();
        if (!read_.insert(real).second) {
            // fontconfig reads each file once, the first time it is named.
            return true;
        }
        if (info.isDir()) {
            return loadFolder(path);
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        QXmlStreamReader reader(&file);
        if (!reader.readNextStartElement() || reader.name() != u"fontconfig") {
            return false;
        }
        // fontconfig reads an included file at once but takes the including file's rules only
        // once all of it is read: they come after those of every file it includes.
        QString own;
        QXmlStreamWriter writer(&own);
        while (reader.readNextStartElement()) {
            if (!element(reader, writer)) {
                return false;
            }
        }
        if (reader.hasError()) {
            return false;
        }
        files.push_back(std::move(own));
        return true;
    }

    // Every file and folder read, canonical.
    const std::set<QString>& everythingRead() const { return read_; }

private:
    bool loadFolder(const QString& path) {
        QStringList names;
        for (const QString& name : QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                        QDir::Hidden | QDir::System)) {
            if (name.size() > 5 && name.front() >= u'0' && name.front() <= u'9' &&
                name.endsWith(QStringLiteral(".conf"))) {
                names << name;
            }
        }
        // fontconfig sorts the names as bytes.
        std::sort(names.begin(), names.end(), [](const QString& left, const QString& right) {
            return QFile::encodeName(left) < QFile::encodeName(right);
        });
        return std::all_of(names.begin(), names.end(),
                           [&](const QString& name) { return load(path + u'/' + name); });
    }

    bool element(QXmlStreamReader& reader, QXmlStreamWriter& writer) {
        const QStringView name = reader.name();
        if (!reader.namespaceUri().isEmpty() || !reader.prefix().isEmpty()) {
            // Translation notes and the like: fontconfig ignores them.
            reader.skipCurrentElement();
            return true;
        }
        if (name == u"include") {
            const QString prefix = reader.attributes().value(QStringLiteral("prefix")).toString();
            if (!prefix.isEmpty() && prefix != u"xdg") {
                return false;
            }
            const QString target = resolved(reader.readElementText(), prefix);
            return target.isEmpty() || load(target);
        }
        if (name == u"dir" || name == u"cachedir" || name == u"description") {
            reader.skipCurrentElement();
            return true;
        }
        if (name == u"remap-dir" || name == u"reset-dirs") {
            return false;
        }
        copy(reader, writer);
        return !reader.hasError();
    }

    // The element the reader stands at, whole, without comments and without the blanks between
    // elements: fontconfig reads text only where an element holds nothing else.
    static void copy(QXmlStreamReader& reader, QXmlStreamWriter& writer) {
        int depth = 0;
        bool justOpened = false;
        QString blanks;
        do {
            switch (reader.tokenType()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                writer.writeCurrentToken(reader);
                justOpened = true;
                blanks.clear();
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                if (justOpened && !blanks.isEmpty()) {
                    writer.writeCharacters(blanks);
                }
                writer.writeCurrentToken(reader);
                justOpened = false;
                blanks.clear();
                break;
            case QXmlStreamReader::Characters:
                if (reader.isWhitespace()) {
                    blanks += reader.text();
                } else {
                    writer.writeCurrentToken(reader);
                }
                break;
            default:
                break;
            }
        } while (depth > 0 && !reader.atEnd() && (reader.readNext(), true));
    }

    std::set<QString> read_;
};

std::set<QString> filesRead(FcConfig* loaded) {
    std::set<QString> files;
    FcStrList* list = FcConfigGetConfigFiles(loaded);
    while (FcChar8* path = FcStrListNext(list)) {
        const QFileInfo info(QFile::decodeName(reinterpret_cast<const char*>(path)));
        files.insert(info.exists() ? info.canonicalFilePath() : info.filePath());
    }
    FcStrListDone(list);
    return files;
}

} // namespace

std::optional<std::vector<QString>> systemRulesByFile(FcConfig* loaded) {
    if (!qEnvironmentVariableIsEmpty("FONTCONFIG_SYSROOT")) {
        return std::nullopt;
    }
    const QString named = qEnvironmentVariable("FONTCONFIG_FILE");
    const QString start = resolved(named.isEmpty() ? QStringLiteral("fonts.conf") : named, {});
    if (start.isEmpty()) {
        return std::nullopt;
    }
    Inliner inliner;
    if (!inliner.load(start) || inliner.everythingRead() != filesRead(loaded)) {
        return std::nullopt;
    }
    return std::move(inliner.files);
}

} // namespace platform::fonts
