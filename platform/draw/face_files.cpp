/*
 * Finds the font files a text can be drawn from by replaying the family search against a
 * fontconfig configuration. faceFilesFor drives it: for each request it settles the first family,
 * then checks the text's characters one by one, going to the sorted fallbacks only for those the
 * request's own families don't fully cover. A Resolver shared by all requests caches lookups and
 * collects paths into one set, which removes duplicates. Faces are borrowed pointers into font
 * sets the Resolver owns, so they are valid only while it lives.
 */
#include "platform/draw/face_files.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>

namespace platform::fonts {

namespace {

struct PatternRelease {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
// Destroying a set also releases its patterns, so a set has to outlive every Family that points
// into it.
struct FontSetRelease {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct ObjectSetRelease {
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct CharSetRelease {
    void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;
using FontSet = std::unique_ptr<FcFontSet, FontSetRelease>;

// The pointer borrows from the array. A temporary such as name.toUtf8() is enough in the calls
// here because it lives until the full expression ends and fontconfig copies the string it is
// given.
const FcChar8* bytes(const QByteArray& text) {
    return reinterpret_cast<const FcChar8*>(text.constData());
}

// Case folding makes spellings that differ only in case share one map key. A face without a family
// name gives an empty string.
QString firstFamily(const FcPattern* font) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) {
        return {};
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(family)).toCaseFolded();
}

std::string fileOf(const FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
        return {};
    }
    return reinterpret_cast<const char*>(file);
}

// The character set still belongs to the pattern, so it is not released here. A face that records
// no character set counts as lacking the character.
bool has(const FcPattern* font, char32_t character) {
    FcCharSet* characters = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) == FcResultMatch &&
           FcCharSetHasChar(characters, character) == FcTrue;
}

// One family's faces: every face that carries the name among its family names, as the
// toolkit's font database groups them.
struct Family {
    // Not owned: the patterns belong to the font sets in Resolver::lists_.
    std::vector<const FcPattern*> faces;
    bool anyHas(char32_t character) const {
        return std::any_of(faces.begin(), faces.end(),
                           [character](const FcPattern* face) { return has(face, character); });
    }
    // all_of is true for an empty range, so without the emptiness test a family that isn't
    // installed would pass as covering every character and end the search too early.
    bool allHave(char32_t character) const {
        return !faces.empty() &&
               std::all_of(faces.begin(), faces.end(),
                           [character](const FcPattern* face) { return has(face, character); });
    }
};

class Resolver {
public:
    Resolver(FcConfig* config, std::set<std::string>& files) : config_(config), files_(files) {}

    // The faces a family of that name lists, kept for the resolver's life.
    const Family& named(const QString& name) {
        // Only the key is folded; the pattern below gets the name as asked for, and fontconfig
        // ignores case when it compares families.
        const QString key = name.toCaseFolded();
        if (const auto known = named_.find(key); known != named_.end()) {
            return known->second;
        }
        const Pattern pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY, bytes(name.toUtf8()));
        // Listed patterns carry only the properties named here: firstFamily, fileOf and has each
        // read one of them. The null pointer ends the argument list.
        const std::unique_ptr<FcObjectSet, ObjectSetRelease> objects(
            FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_CHARSET, nullptr));
        FontSet listed(FcFontList(config_, pattern.get(), objects.get()));
        Family family;
        if (listed) {
            for (int i = 0; i < listed->nfont; ++i) {
                family.faces.push_back(listed->fonts[i]);
            }
            // Moving the owner leaves the patterns where they are, so the pointers just collected
            // stay good.
            lists_.push_back(std::move(listed));
        }
        // A name without faces is cached too, as an empty family. References into an unordered_map
        // survive later insertions, so callers may hold one family while looking up another.
        return named_.emplace(key, std::move(family)).first->second;
    }

    void keep(const Family& family) {
        for (const FcPattern* face : family.faces) {
            if (std::string file = fileOf(face); !file.empty()) {
                files_.insert(std::move(file));
            }
        }
    }

    // The families the toolkit falls back to after `primary` in the language `language` (empty:
    // none), in fontconfig's order, and each one's faces.
    struct Fallbacks {
        std::vector<QString> order;
        std::unordered_map<QString, Family> families;
    };
    const Fallbacks& fallbacks(const QString& primary, const QByteArray& language) {
        // The line break keeps the two parts apart: "ab" with "c" and "a" with "bc" would
        // otherwise share a key.
        const QString key = primary.toCaseFolded() + u'\n' + QString::fromLatin1(language);
        if (const auto known = fallbacks_.find(key); known != fallbacks_.end()) {
            return known->second;
        }
        const Pattern pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY, bytes(primary.toUtf8()));
        FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
        if (!language.isEmpty()) {
            FcPatternAddString(pattern.get(), FC_LANG, bytes(language));
        }
        // The configuration's rules run first, so they see only what was asked for; the defaults
        // then fill what is still unset. The sort expects both steps done.
        FcConfigSubstitute(config_, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultMatch;
        // FcFalse turns trimming off. Trimming drops faces that add no new characters, and allHave
        // would then judge a family by part of its faces.
        FontSet sorted(FcFontSort(config_, pattern.get(), FcFalse, nullptr, &result));
        Fallbacks found;
        if (sorted) {
            for (int i = 0; i < sorted->nfont; ++i) {
                const QString family = firstFamily(sorted->fonts[i]);
                // A family ranks where its best face does, and its later faces join it there.
                // Faces sorted as A, B, A give the order A, B, with two faces under A.
                auto [at, fresh] = found.families.try_emplace(family);
                if (fresh) {
                    found.order.push_back(family);
                }
                at->second.faces.push_back(sorted->fonts[i]);
            }
            lists_.push_back(std::move(sorted));
        }
        return fallbacks_.emplace(key, std::move(found)).first->second;
    }

private:
    FcConfig* config_;
    // Belongs to the caller and has to outlive the resolver.
    std::set<std::string>& files_;
    std::unordered_map<QString, Family> named_;
    std::unordered_map<QString, Fallbacks> fallbacks_;
    // Owns the patterns that both maps point into, so nothing is removed from it during the
    // resolver's life.
    std::vector<FontSet> lists_;
};

QByteArray defaultLanguage() {
    const Pattern probe(FcPatternCreate());
    FcDefaultSubstitute(probe.get());
    FcChar8* language = nullptr;
    if (FcPatternGetString(probe.get(), FC_LANG, 0, &language) != FcResultMatch) {
        return {};
    }
    return reinterpret_cast<const char*>(language);
}

// The languages the toolkit may tag a run holding the character with: the desktop's own, and
// for a character of a script of its own, every language written with it.
std::vector<QByteArray> languagesFor(char32_t character, const QByteArray& desktop) {
    std::vector<QByteArray> languages{desktop};
    // Characters shared between scripts, such as digits, and Han characters get the desktop's
    // language alone. A Cyrillic letter goes on to the loop below, which adds each language whose
    // character set contains it. The desktop's language may then appear twice, which costs little
    // since its fallbacks are cached.
    switch (QChar::script(character)) {
    case QChar::Script_Unknown:
    case QChar::Script_Inherited:
    case QChar::Script_Common:
    case QChar::Script_Han:
        return languages;
    default:
        break;
    }
    FcStrSet* all = FcGetLangs();
    FcStrList* names = FcStrListCreate(all);
    while (FcChar8* name = FcStrListNext(names)) {
        const FcCharSet* characters = FcLangGetCharSet(name);
        if (characters != nullptr && FcCharSetHasChar(characters, character) == FcTrue) {
            languages.emplace_back(reinterpret_cast<const char*>(name));
        }
    }
    FcStrListDone(names);
    FcStrSetDestroy(all);
    return languages;
}

// The pattern names no family, so the first one it holds after substitution is the configuration's
// own choice for the language.
QString defaultFamily(FcConfig* config, const QByteArray& language) {
    const Pattern pattern(FcPatternCreate());
    if (!language.isEmpty()) {
        FcPatternAddString(pattern.get(), FC_LANG, bytes(language));
    }
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern.get(), FC_FAMILY, 0, &family) != FcResultMatch) {
        return {};
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(family));
}

// Works on whole code points, so a surrogate pair counts as one character. Control characters are
// left out because they need no glyph: "AB", CR, LF, "A" gives just A and B.
std::vector<char32_t> distinctCharacters(const QString& text) {
    std::set<char32_t> seen;
    for (const char32_t character : text.toUcs4()) {
        if (character >= 0x20 && character != 0x7F) {
            seen.insert(character);
        }
    }
    return {seen.begin(), seen.end()};
}

} // namespace

std::vector<std::string> faceFilesFor(FcConfig* config, const std::vector<QStringList>& requests,
                                      const QString& text) {
    std::set<std::string> files;
    Resolver resolver(config, files);
    const QByteArray desktop = defaultLanguage();
    const std::vector<char32_t> characters = distinctCharacters(text);
    for (const QStringList& request : requests) {
        // The toolkit draws with the first family of the request it finds, and tries the ones
        // after it, then fontconfig's fallbacks for it, for a character that one lacks.
        qsizetype first = 0;
        // With two families of which only the second is installed, first ends at 1. When none is,
        // it ends at request.size(), which also makes the loop over the request's families below
        // do nothing.
        while (first < request.size() && resolver.named(request[first]).faces.empty()) {
            ++first;
        }
        QStringList primaries;
        if (first < request.size()) {
            const Family& family = resolver.named(request[first]);
            resolver.keep(family);
            // The name asked for, and the name the toolkit files the face under.
            primaries << request[first] << firstFamily(family.faces.front());
        } else {
            // None is installed: the toolkit takes its default family.
            const QString fallback = defaultFamily(config, desktop);
            resolver.keep(resolver.named(fallback));
            primaries << request.value(0) << fallback;
        }
        // A family with the character in only some faces is kept, but the search goes on, since
        // the face drawn with may be one that lacks it. If the regular face has it and the bold
        // one doesn't, the next family is kept as well when it has the character.
        for (const char32_t character : characters) {
            bool found = false;
            for (qsizetype i = first; i < request.size() && !found; ++i) {
                const Family& family = resolver.named(request[i]);
                if (family.anyHas(character)) {
                    resolver.keep(family);
                }
                found = family.allHave(character);
            }
            if (found) {
                continue;
            }
            // Language and primary name both change the sort, so every combination is searched;
            // repeats across characters come from the cache.
            for (const QByteArray& language : languagesFor(character, desktop)) {
                for (const QString& primary : primaries) {
                    const Resolver::Fallbacks& list = resolver.fallbacks(primary, language);
                    for (const QString& name : list.order) {
                        const Family& family = list.families.at(name);
                        if (family.anyHas(character)) {
                            // Everything the toolkit files under that name, not only the faces
                            // this sort listed.
                            resolver.keep(resolver.named(name));
                            resolver.keep(family);
                        }
                        // Ends this one list only. The other primaries and languages have orders
                        // of their own and are still searched.
                        if (family.allHave(character)) {
                            break;
                        }
                    }
                }
            }
        }
    }
    return {files.begin(), files.end()};
}

} // namespace platform::fonts
