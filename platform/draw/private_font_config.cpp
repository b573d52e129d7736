#include "platform/draw/private_font_config.h"

#include "platform/draw/face_files.h"
#include "platform/draw/font_rules.h"
#include "platform/draw/reached_rules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include <sys/stat.h>

namespace platform::fonts {

namespace {

constexpr std::string_view format = "velmora-label faces 3";
// Starts the configuration that holds the chosen faces and the system's rules, to the end.
constexpr std::string_view configurationStart = "\nR\n";
// Ends each part of that configuration but the last: no part of a configuration holds it.
constexpr char partEnd = '\0';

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
    // Another version's record, with its own format, is kept apart.
    key.addData(QByteArray(format.data(), std::ssize(format)));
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
    // A configuration that reads no other file, or empty: the system's rules are read.
    QByteArray configuration;
};

// Lines: the format, "W stamp path" for each watched path, "C" and the characters resolved as
// hexadecimal numbers, "F path" for each font file; then "R" and the configuration, if any.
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
    if (!resolution.configuration.isEmpty()) {
        out.chop(1);
        out += QByteArray(configurationStart.data(), configurationStart.size()) +
               resolution.configuration;
    }
    return out;
}

std::optional<Resolution> parsed(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf(
        QByteArray::fromRawData(configurationStart.data(), configurationStart.size()));
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    if (lines.isEmpty() || lines.front() != QByteArray(format.data(), format.size())) {
        return std::nullopt;
    }
    Resolution resolution;
    if (end >= 0) {
        resolution.configuration = bytes.mid(end + std::ssize(configurationStart));
    }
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

QByteArray escaped(const std::string& text) {
    return QByteArray::fromStdString(text)
        .replace('&', "&amp;")
        .replace('<', "&lt;")
        .replace('>', "&gt;");
}

// Every font refused but the chosen files and the folders on the way to them, so that only
// their caches are read.
QByteArray selection(const std::vector<std::string>& files) {
    std::set<std::string> accepted(files.begin(), files.end());
    for (const std::string& file : files) {
        for (std::string folder = parentOf(file); folder != "/"; folder = parentOf(folder)) {
            accepted.insert(folder);
        }
    }
    QByteArray xml = "<selectfont><acceptfont>";
    for (const std::string& path : accepted) {
        xml += "<glob>" + escaped(path) + "</glob>";
    }
    xml += "</acceptfont><rejectfont><glob>*</glob></rejectfont></selectfont>";
    return xml;
}

QByteArray configurationOf(const QByteArray& elements) {
    return "<?xml version=\"1.0\"?>\n<fontconfig>" + elements + "</fontconfig>\n";
}

// The folders holding the files, the system's cache folders, the same choice of faces and the
// system's rules: a configuration that needs no other file read to give what the system's
// configuration limited to the files gives.
QByteArray selfContained(FcConfig* system, const std::vector<std::string>& files,
                         const QByteArray& rules) {
    std::set<std::string> folders;
    for (const std::string& file : files) {
        folders.insert(parentOf(file));
    }
    QByteArray elements;
    for (const std::string& folder : folders) {
        elements += "<dir>" + escaped(folder) + "</dir>";
    }
    FcStrList* caches = FcConfigGetCacheDirs(system);
    while (FcChar8* cache = FcStrListNext(caches)) {
        elements += "<cachedir>" + escaped(reinterpret_cast<const char*>(cache)) + "</cachedir>";
    }
    FcStrListDone(caches);
    return configurationOf(elements + selection(files)) + rules;
}

// The parts that hold the rules, each after a part end.
QByteArray ruleParts(const std::vector<QString>& byFile) {
    QByteArray parts;
    for (const QString& own : byFile) {
        if (!own.isEmpty()) {
            parts += partEnd + configurationOf(own.toUtf8());
        }
    }
    return parts;
}

// Loads each part of a self-contained configuration, each as fontconfig would load its file.
bool loadParts(FcConfig* config, const QByteArray& parts) {
    const char* const end = parts.constData() + parts.size();
    for (const char* part = parts.constData(); part < end; part += std::strlen(part) + 1) {
        if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(part),
                                           FcTrue) != FcTrue) {
            return false;
        }
    }
    return true;
}

struct ConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigRelease>;
struct PatternRelease {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;
struct FontSetRelease {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using FontSet = std::unique_ptr<FcFontSet, FontSetRelease>;

Config loaded(const QByteArray& configuration) {
    Config config(FcConfigCreate());
    if (!config || !loadParts(config.get(), configuration) ||
        FcConfigBuildFonts(config.get()) != FcTrue) {
        return nullptr;
    }
    return config;
}

std::string faceOf(const FcPattern* font) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
        return {};
    }
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return reinterpret_cast<const char*>(file) + (':' + std::to_string(index));
}

// What the toolkit asks of a configuration: for each of `families`, the faces of `kept` in the
// order fontconfig sorts them, and how it prepares each of `faces` to be drawn at a few sizes.
std::vector<std::string> answers(FcConfig* config, const QStringList& families,
                                 const std::vector<const FcPattern*>& faces,
                                 const std::set<std::string>& kept) {
    std::vector<std::string> said;
    for (const QString& family : families) {
        const Pattern pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
        FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultMatch;
        const FontSet sorted(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
        for (int i = 0; sorted && i < sorted->nfont; ++i) {
            if (std::string face = faceOf(sorted->fonts[i]); kept.count(face) != 0) {
                said.push_back(std::move(face));
            }
        }
    }
    for (const FcPattern* face : faces) {
        // Either side of the sizes below which rules commonly turn hinting off.
        for (const double size : {7.0, 40.0}) {
            const Pattern pattern(FcPatternDuplicate(face));
            FcPatternDel(pattern.get(), FC_CHARSET);
            FcPatternDel(pattern.get(), FC_LANG);
            FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, size);
            FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
            FcDefaultSubstitute(pattern.get());
            FcResult result = FcResultMatch;
            const Pattern match(FcFontMatch(config, pattern.get(), &result));
            FcChar8* text = match ? FcNameUnparse(match.get()) : nullptr;
            said.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "-");
            FcStrFree(text);
        }
    }
    return said;
}

// The system's rules with every font refused but `files`: what the toolkit is given when the
// rules cannot be kept with the faces.
Config withSystemRules(const std::vector<std::string>& files) {
    Config config(FcConfigCreate());
    const QByteArray rules = configurationOf(selection(files));
    if (!config || FcConfigParseAndLoad(config.get(), nullptr, FcTrue) != FcTrue ||
        FcConfigParseAndLoadFromMemory(
            config.get(), reinterpret_cast<const FcChar8*>(rules.constData()), FcTrue) != FcTrue) {
        return nullptr;
    }
    return config;
}

std::set<std::string> facesOf(FcConfig* config, std::vector<const FcPattern*>& patterns) {
    std::set<std::string> faces;
    FcFontSet* listed = FcConfigGetFonts(config, FcSetSystem);
    for (int i = 0; listed != nullptr && i < listed->nfont; ++i) {
        faces.insert(faceOf(listed->fonts[i]));
        patterns.push_back(listed->fonts[i]);
    }
    return faces;
}

// The self-contained configuration lists the same faces and gives the same answers as
// `reference`, the system's rules limited to the same files, or it is not used.
bool agrees(const QByteArray& configuration, FcConfig* reference,
            const std::vector<QStringList>& requests) {
    const Config own = loaded(configuration);
    if (!own) {
        return false;
    }
    std::vector<const FcPattern*> faces;
    std::vector<const FcPattern*> ignored;
    const std::set<std::string> kept = facesOf(own.get(), faces);
    if (kept.empty() || kept != facesOf(reference, ignored)) {
        return false;
    }
    QStringList families;
    for (const QStringList& request : requests) {
        families += request;
    }
    for (const FcPattern* face : faces) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(face, FC_FAMILY, 0, &family) == FcResultMatch) {
            families += QString::fromUtf8(reinterpret_cast<const char*>(family));
        }
    }
    families.removeDuplicates();
    return answers(own.get(), families, faces, kept) == answers(reference, families, faces, kept);
}

// Every name, in every language, of every face `config` lists.
QStringList faceFamilies(FcConfig* config) {
    QStringList families;
    FcFontSet* listed = FcConfigGetFonts(config, FcSetSystem);
    for (int i = 0; listed != nullptr && i < listed->nfont; ++i) {
        FcChar8* family = nullptr;
        for (int n = 0;
             FcPatternGetString(listed->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            families += QString::fromUtf8(reinterpret_cast<const char*>(family));
        }
    }
    families.removeDuplicates();
    return families;
}

// The first family of `pattern` once the rules have been applied: what the toolkit takes from
// such a pattern, for its default font and for the family an unknown name stands for.
QString firstFamilyAfterRules(FcConfig* config, const Pattern& pattern) {
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcChar8* family = nullptr;
    return FcPatternGetString(pattern.get(), FC_FAMILY, 0, &family) == FcResultMatch
               ? QString::fromUtf8(reinterpret_cast<const char*>(family))
               : QString();
}

// Every family the toolkit makes a pattern with while it draws with the faces of `reference`:
// the ones asked for, the faces' own, the generic ones its style hints name, its default font's
// (the first family the rules give a pattern holding only the default language) and, for each
// of these, the first family the rules give a pattern holding it, as long as that is a new one.
QStringList queriedFamilies(FcConfig* reference, const std::vector<QStringList>& requests,
                            const QStringList& faces) {
    QStringList queried = faces;
    for (const QStringList& request : requests) {
        queried += request;
    }
    queried += {QStringLiteral("sans-serif"), QStringLiteral("serif"), QStringLiteral("monospace"),
                QStringLiteral("cursive"), QStringLiteral("fantasy")};
    const Pattern languageOnly(FcPatternCreate());
    const Pattern defaults(FcPatternCreate());
    FcDefaultSubstitute(defaults.get());
    FcChar8* language = nullptr;
    if (FcPatternGetString(defaults.get(), FC_LANG, 0, &language) == FcResultMatch) {
        FcPatternAddString(languageOnly.get(), FC_LANG, language);
    }
    queried += firstFamilyAfterRules(reference, languageOnly);
    for (qsizetype i = 0; i < queried.size(); ++i) {
        const Pattern named(FcPatternCreate());
        FcPatternAddString(named.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(queried[i].toUtf8().constData()));
        if (QString first = firstFamilyAfterRules(reference, named); !queried.contains(first)) {
            queried += std::move(first);
        }
    }
    queried.removeAll(QString());
    return queried;
}

// Only a choice that will be kept gains from a configuration that reads no other file:
// `keeping` says whether to make one. It carries the system's rules less those that cannot
// apply to any pattern the toolkit makes with the chosen faces: fewer rules to read at every
// start and to run through for every font the label asks for.
std::optional<Resolution> resolve(const std::vector<QStringList>& requests,
                                  std::set<char32_t> characters, bool keeping) {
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
    const std::optional<std::vector<QString>> byFile =
        keeping ? systemRulesByFile(system) : std::nullopt;
    const Config reference = byFile ? withSystemRules(resolution.files) : nullptr;
    if (reference && FcConfigBuildFonts(reference.get()) == FcTrue) {
        const QStringList faces = faceFamilies(reference.get());
        const QByteArray rules = ruleParts(
            rulesReachedBy(*byFile, queriedFamilies(reference.get(), requests, faces), faces));
        QByteArray own = selfContained(system, resolution.files, rules);
        if (agrees(own, reference.get(), requests)) {
            resolution.configuration = std::move(own);
        }
    }
    FcConfigDestroy(system);
    return resolution;
}

// The current configuration holds a reference of its own.
bool makeCurrent(const Resolution& resolution) {
    if (!resolution.configuration.isEmpty()) {
        // Built as the toolkit asks for fonts, from the caches of the folders it names.
        const Config config(FcConfigCreate());
        if (config && loadParts(config.get(), resolution.configuration) &&
            FcConfigSetCurrent(config.get()) == FcTrue) {
            return true;
        }
    }
    const Config config = withSystemRules(resolution.files);
    return config && FcConfigSetCurrent(config.get()) == FcTrue;
}

} // namespace

void useOnlyFacesFor(const std::vector<QStringList>& requests, const QString& text) {
    const QString path = cacheFile(requests);
    std::set<char32_t> characters = charactersOf(text);
    QFile cached(path);
    std::optional<Resolution> known;
    QByteArray kept;
    if (cached.open(QIODevice::ReadOnly)) {
        kept = cached.readAll();
        known = parsed(kept);
        cached.close();
    }
    if (known && stillHolds(*known)) {
        if (std::includes(known->characters.begin(), known->characters.end(), characters.begin(),
                          characters.end())) {
            makeCurrent(*known);
            return;
        }
        // The same fonts: what was resolved before still holds, and grows with this text. Not
        // the rules kept: more faces may bring families that need rules left out for fewer.
        characters.insert(known->characters.begin(), known->characters.end());
    }
    const bool keeping = QDir().mkpath(cacheFolder()) && QFileInfo(cacheFolder()).isWritable();
    const std::optional<Resolution> fresh = resolve(requests, std::move(characters), keeping);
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
    // A record that says what the kept one says is not written again: a run would otherwise
    // replace the file, and wear the disk, for nothing.
    if (const QByteArray record = serialised(*fresh); keepable && keeping && record != kept) {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(record);
            file.commit();
        }
    }
    makeCurrent(*fresh);
}

} // namespace platform::fonts
