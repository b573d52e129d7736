#include "platform/draw/private_font_config.h"

#include "platform/draw/face_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>
#include <string>

#include <sys/stat.h>

namespace platform::fonts {

namespace {

constexpr std::string_view format = "velmora-label faces 1";

// What fontconfig reads to decide which fonts there are: a change to any of them changes its
// answer, and the stamp.
QByteArray stamp(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return QByteArrayLiteral("-");
    }
    return QByteArray::number(static_cast<qint64>(status.st_mtim.tv_sec)) + '.' +
           QByteArray::number(static_cast<qint64>(status.st_mtim.tv_nsec)) + ':' +
           QByteArray::number(static_cast<qint64>(status.st_ctim.tv_sec)) + '.' +
           QByteArray::number(static_cast<qint64>(status.st_ctim.tv_nsec)) + ':' +
           QByteArray::number(static_cast<quint64>(status.st_ino)) + ':' +
           QByteArray::number(static_cast<qint64>(status.st_size));
}

void addAll(std::set<std::string>& paths, FcStrList* list) {
    while (FcChar8* path = FcStrListNext(list)) {
        paths.emplace(reinterpret_cast<const char*>(path));
    }
    FcStrListDone(list);
}

std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

QString environment(const char* name) {
    return qEnvironmentVariable(name);
}

// Every file and folder whose change could change fontconfig's answer: its configuration files
// and folders, the places a user's configuration would take, every font folder and every cache
// folder. A missing one counts too: it may appear. Not the folders around them: a home folder
// changes all the time.
std::set<std::string> watchedPaths(FcConfig* config) {
    std::set<std::string> paths;
    addAll(paths, FcConfigGetConfigFiles(config));
    addAll(paths, FcConfigGetConfigDirs(config));
    addAll(paths, FcConfigGetFontDirs(config));
    addAll(paths, FcConfigGetCacheDirs(config));
    const QString home = QDir::homePath();
    QString configHome = environment("XDG_CONFIG_HOME");
    if (configHome.isEmpty()) {
        configHome = home + QStringLiteral("/.config");
    }
    for (const QString& place :
         {configHome + QStringLiteral("/fontconfig"),
          configHome + QStringLiteral("/fontconfig/conf.d"),
          configHome + QStringLiteral("/fontconfig/fonts.conf"),
          home + QStringLiteral("/.fonts.conf"), home + QStringLiteral("/.fonts.conf.d"),
          home + QStringLiteral("/.fonts")}) {
        paths.insert(QFile::encodeName(place).toStdString());
    }
    return paths;
}

QString cacheFolder() {
    QString base = environment("XDG_CACHE_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.cache");
    }
    return base + QStringLiteral("/velmora-label");
}

// One cache file for each set of requests under each environment fontconfig reads.
QString cacheFile(const std::vector<QStringList>& requests) {
    QCryptographicHash key(QCryptographicHash::Sha1);
    key.addData(QByteArray::number(FcGetVersion()));
    for (const char* name :
         {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME", "XDG_CONFIG_HOME",
          "XDG_DATA_HOME", "XDG_CACHE_HOME", "LANG", "LC_ALL", "LC_CTYPE", "LANGUAGE", "FC_LANG"}) {
        key.addData(QByteArray(name) + '=' + qgetenv(name) + '\n');
    }
    for (const QStringList& request : requests) {
        key.addData(request.join(u'\n').toUtf8() + "\n\n");
    }
    return cacheFolder() + QStringLiteral("/faces-") +
           QString::fromLatin1(key.result().toHex().left(24));
}

struct Resolution {
    std::vector<std::pair<std::string, QByteArray>> watched;
    std::set<char32_t> characters;
    std::vector<std::string> files;
};

// Lines: the format, "W stamp path" for each watched path, "C" and the characters resolved as
// hexadecimal numbers, "F path" for each font file.
QByteArray serialised(const Resolution& resolution) {
    QByteArray out(format.data(), static_cast<qsizetype>(format.size()));
    out += '\n';
    for (const auto& [path, pathStamp] : resolution.watched) {
        out += "W " + pathStamp + ' ' + QByteArray::fromStdString(path) + '\n';
    }
    out += 'C';
    for (const char32_t character : resolution.characters) {
        out += ' ' + QByteArray::number(static_cast<uint>(character), 16);
    }
    out += '\n';
    for (const std::string& file : resolution.files) {
        out += "F " + QByteArray::fromStdString(file) + '\n';
    }
    return out;
}

std::optional<Resolution> parsed(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.front() != QByteArray(format.data(), format.size())) {
        return std::nullopt;
    }
    Resolution resolution;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.startsWith("W ")) {
            const qsizetype space = line.indexOf(' ', 2);
            if (space < 0) {
                return std::nullopt;
            }
            resolution.watched.emplace_back(line.mid(space + 1).toStdString(),
                                            line.mid(2, space - 2));
        } else if (line.startsWith('C')) {
            for (const QByteArray& number : line.mid(1).split(' ')) {
                bool ok = false;
                const uint character = number.toUInt(&ok, 16);
                if (ok) {
                    resolution.characters.insert(static_cast<char32_t>(character));
                }
            }
        } else if (line.startsWith("F ")) {
            resolution.files.push_back(line.mid(2).toStdString());
        }
    }
    return resolution;
}

bool stillHolds(const Resolution& resolution) {
    return !resolution.watched.empty() &&
           std::all_of(resolution.watched.begin(), resolution.watched.end(),
                       [](const auto& entry) { return stamp(entry.first) == entry.second; });
}

std::set<char32_t> charactersOf(const QString& text) {
    const QList<uint> all = text.toUcs4();
    return {all.begin(), all.end()};
}

QString textOf(const std::set<char32_t>& characters) {
    QString text;
    for (const char32_t character : characters) {
        text += QString::fromUcs4(&character, 1);
    }
    return text;
}

std::optional<Resolution> resolve(const std::vector<QStringList>& requests,
                                  std::set<char32_t> characters) {
    FcConfig* system = FcInitLoadConfigAndFonts();
    if (system == nullptr) {
        return std::nullopt;
    }
    Resolution resolution;
    resolution.files = faceFilesFor(system, requests, textOf(characters));
    for (const std::string& path : watchedPaths(system)) {
        resolution.watched.emplace_back(path, stamp(path));
    }
    resolution.characters = std::move(characters);
    FcConfigDestroy(system);
    return resolution;
}

QByteArray escaped(const std::string& text) {
    return QByteArray::fromStdString(text)
        .replace('&', "&amp;")
        .replace('<', "&lt;")
        .replace('>', "&gt;");
}

// The system's rules with every font refused but the chosen files and the folders on the way to
// them, so that only their caches are read.
QByteArray selection(const std::vector<std::string>& files) {
    std::set<std::string> accepted(files.begin(), files.end());
    for (const std::string& file : files) {
        for (std::string folder = parentOf(file); folder != "/"; folder = parentOf(folder)) {
            accepted.insert(folder);
        }
    }
    QByteArray xml = "<?xml version=\"1.0\"?>\n<fontconfig><selectfont><acceptfont>";
    for (const std::string& path : accepted) {
        xml += "<glob>" + escaped(path) + "</glob>";
    }
    xml += "</acceptfont><rejectfont><glob>*</glob></rejectfont></selectfont></fontconfig>\n";
    return xml;
}

bool makeCurrent(const std::vector<std::string>& files) {
    FcConfig* config = FcConfigCreate();
    if (config == nullptr) {
        return false;
    }
    const QByteArray rules = selection(files);
    const bool made =
        FcConfigParseAndLoad(config, nullptr, FcTrue) == FcTrue &&
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.constData()),
                                       FcTrue) == FcTrue &&
        FcConfigSetCurrent(config) == FcTrue;
    // The current configuration holds a reference of its own.
    FcConfigDestroy(config);
    return made;
}

} // namespace

void useOnlyFacesFor(const std::vector<QStringList>& requests, const QString& text) {
    const QString path = cacheFile(requests);
    std::set<char32_t> characters = charactersOf(text);
    QFile cached(path);
    std::optional<Resolution> known;
    if (cached.open(QIODevice::ReadOnly)) {
        known = parsed(cached.readAll());
        cached.close();
    }
    if (known && stillHolds(*known)) {
        if (std::includes(known->characters.begin(), known->characters.end(), characters.begin(),
                          characters.end())) {
            makeCurrent(known->files);
            return;
        }
        // The same fonts: what was resolved before still holds, and grows with this text.
        characters.insert(known->characters.begin(), known->characters.end());
    }
    const std::optional<Resolution> fresh = resolve(requests, std::move(characters));
    if (!fresh || fresh->files.empty()) {
        return;
    }
    // The record has a line for each path; a path holding a line break cannot be kept in it.
    const auto breaksALine = [](const std::string& file) {
        return file.find('\n') != std::string::npos;
    };
    const bool keepable = std::none_of(fresh->files.begin(), fresh->files.end(), breaksALine) &&
                          std::none_of(fresh->watched.begin(), fresh->watched.end(),
                                       [&](const auto& entry) { return breaksALine(entry.first); });
    if (keepable && QDir().mkpath(cacheFolder())) {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(serialised(*fresh));
            file.commit();
        }
    }
    makeCurrent(fresh->files);
}

} // namespace platform::fonts
