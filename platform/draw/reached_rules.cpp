#include "platform/draw/reached_rules.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <optional>
#include <set>

namespace platform::fonts {

namespace {

// Where folding is the same in fontconfig as here: letters without case, and the Latin ones of
// ASCII and full width, whose lower case is one letter a fixed distance away.
bool foldsPlainly(char16_t c) {
    return c < 0x80 || (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// A family as a test compares it, case and blanks aside (fontconfig ignores case always and
// blanks when asked, so names equal there are equal here); nothing for a name with a letter
// whose folding might differ.
std::optional<QString> comparable(QStringView name) {
    QString folded;
    folded.reserve(name.size());
    for (const QChar c : name) {
        const char16_t unit = c.unicode();
        if (!foldsPlainly(unit)) {
            return std::nullopt;
        }
        if (c.isSpace()) {
            continue;
        }
        if ((unit >= u'A' && unit <= u'Z') || (unit >= 0xFF21 && unit <= 0xFF3A)) {
            folded += QChar(unit + 0x20);
        } else {
            folded += c;
        }
    }
    return folded;
}

// The families a pattern, or a font, may hold at some point of the rules.
class Families {
public:
    void add(QStringView name) {
        if (const std::optional<QString> key = comparable(name)) {
            names_.insert(*key);
        } else {
            anything_ = true;
        }
    }
    void addAnything() { anything_ = true; }
    bool mayHold(QStringView name) const {
        if (anything_) {
            return true;
        }
        const std::optional<QString> key = comparable(name);
        return !key || names_.count(*key) != 0;
    }

private:
    std::set<QString> names_;
    bool anything_ = false;
};

// A family an alias puts in, and its element's text in the file's own elements.
struct Alternative {
    QString family;
    qsizetype start = 0;
    qsizetype end = 0;
};

struct Rule {
    enum class On { Patterns, Fonts, Other };
    On on = On::Other;
    // Families each of which some pattern or font must hold for the rule to apply.
    QStringList asked;
    QStringList put;
    bool putsAnything = false;
    // An alias's lists of families (prefer, accept, default), in order, and whether each list
    // goes before the family the alias found.
    std::vector<std::pair<bool, std::vector<Alternative>>> lists;
    // The strings of every test of a family, and whether each such test's outcome can only
    // change with the presence of its string or with the first family.
    QStringList tested;
    bool testsByPresence = true;
    // Whether it deletes the family its test found, which brings the next one forward: the
    // first family, where that one was first.
    bool deletesAFamily = false;
    // Its text in the file's own elements.
    qsizetype start = 0;
    qsizetype end = 0;
};

// The families an edit of `family` puts in, where each is a plain string.
void readFamilyEdit(QXmlStreamReader& reader, Rule& rule) {
    if (reader.attributes().value(QLatin1String("mode")) == u"delete") {
        rule.deletesAFamily = true;
    }
    while (reader.readNextStartElement()) {
        if (reader.name() == u"string") {
            rule.put << reader.readElementText();
        } else {
            rule.putsAnything = true;
            reader.skipCurrentElement();
        }
    }
}

// fontconfig makes an alias a match on patterns holding its one family.
void readAlias(QXmlStreamReader& reader, Rule& rule) {
    rule.on = Rule::On::Patterns;
    int families = 0;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"family") {
            ++families;
            rule.asked << reader.readElementText();
            rule.tested << rule.asked.back();
        } else if (name == u"prefer" || name == u"accept" || name == u"default") {
            rule.lists.emplace_back(name == u"prefer", std::vector<Alternative>{});
            for (;;) {
                Alternative alternative;
                alternative.start = static_cast<qsizetype>(reader.characterOffset());
                if (!reader.readNextStartElement()) {
                    break;
                }
                if (reader.name() == u"family") {
                    alternative.family = reader.readElementText();
                    alternative.end = static_cast<qsizetype>(reader.characterOffset());
                    rule.put << alternative.family;
                    rule.lists.back().second.push_back(std::move(alternative));
                } else {
                    rule.putsAnything = true;
                    reader.skipCurrentElement();
                }
            }
        } else {
            rule.putsAnything = true;
            reader.skipCurrentElement();
        }
    }
    if (families != 1) {
        rule.asked.clear();
    }
}

// A test that passes only where the pattern (or font) holds a family equal to a plain string:
// any, first or not the first of its values, compared for equality, on the match's own target.
// Every other test may pass.
void readTest(QXmlStreamReader& reader, QStringView matchTarget, Rule& rule) {
    const QXmlStreamAttributes attributes = reader.attributes();
    const QStringView qual = attributes.value(QLatin1String("qual"));
    const QStringView compare = attributes.value(QLatin1String("compare"));
    const QStringView target = attributes.value(QLatin1String("target"));
    const bool askFamily =
        attributes.value(QLatin1String("name")) == u"family" &&
        (qual.isEmpty() || qual == u"any" || qual == u"first" || qual == u"not_first") &&
        (compare.isEmpty() || compare == u"eq") &&
        (target.isEmpty() || target == u"default" || target == matchTarget);
    int values = 0;
    std::optional<QString> string;
    while (reader.readNextStartElement()) {
        ++values;
        if (reader.name() == u"string") {
            string = reader.readElementText();
        } else {
            reader.skipCurrentElement();
        }
    }
    if (askFamily && values == 1 && string) {
        rule.asked << *string;
    }
    if (attributes.value(QLatin1String("name")) == u"family") {
        // Equal to the string somewhere, or as the first family, or not equal to it anywhere.
        const bool eq = compare.isEmpty() || compare == u"eq";
        const bool byPresence = (eq && qual != u"all") ||
                                (compare == u"not_eq" && qual == u"first") ||
                                (compare == u"not_eq" && qual == u"all");
        if (values == 1 && string && byPresence) {
            rule.tested << *string;
        } else {
            rule.testsByPresence = false;
        }
    }
}

void readMatch(QXmlStreamReader& reader, Rule& rule) {
    const QString target = reader.attributes().hasAttribute(QLatin1String("target"))
                               ? reader.attributes().value(QLatin1String("target")).toString()
                               : QStringLiteral("pattern");
    rule.on = target == u"pattern" ? Rule::On::Patterns
              : target == u"font"  ? Rule::On::Fonts
                                   : Rule::On::Other;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"test") {
            readTest(reader, target, rule);
        } else if (name == u"edit" &&
                   reader.attributes().value(QLatin1String("name")) == u"family") {
            readFamilyEdit(reader, rule);
        } else {
            reader.skipCurrentElement();
        }
    }
}

// The rules of one file's own elements, each with its place; nothing when they cannot be read.
std::optional<std::vector<Rule>> rulesOf(const QString& wrapped) {
    QXmlStreamReader reader(wrapped);
    if (!reader.readNextStartElement()) {
        return std::nullopt;
    }
    std::vector<Rule> rules;
    for (;;) {
        Rule rule;
        rule.start = static_cast<qsizetype>(reader.characterOffset());
        if (!reader.readNextStartElement()) {
            break;
        }
        if (reader.name() == u"alias") {
            readAlias(reader, rule);
        } else if (reader.name() == u"match") {
            readMatch(reader, rule);
        } else {
            reader.skipCurrentElement();
        }
        rule.end = static_cast<qsizetype>(reader.characterOffset());
        rules.push_back(std::move(rule));
    }
    if (reader.hasError()) {
        return std::nullopt;
    }
    return rules;
}

QString wrappedIn(const QString& own) {
    return QStringLiteral("<fontconfig>") + own + QStringLiteral("</fontconfig>");
}

// Decides, in the order fontconfig applies them, which rules on `on` can apply; those kept add
// what they put in to what later ones may find.
void keepReached(std::vector<std::vector<Rule>>& files, Rule::On on, Families& families,
                 std::vector<std::vector<bool>>& kept) {
    for (std::size_t file = 0; file < files.size(); ++file) {
        for (std::size_t i = 0; i < files[file].size(); ++i) {
            const Rule& rule = files[file][i];
            if (rule.on != on) {
                continue;
            }
            const bool applies =
                std::all_of(rule.asked.begin(), rule.asked.end(),
                            [&](const QString& family) { return families.mayHold(family); });
            kept[file][i] = applies;
            if (!applies) {
                continue;
            }
            if (rule.putsAnything) {
                families.addAnything();
            }
            for (const QString& family : rule.put) {
                families.add(family);
            }
        }
    }
}

// Whether families may be left out of the aliases kept: only if every test of a family is one
// whose outcome a family neither tested nor first cannot change, no rule kept puts in families
// from anything but strings, and none deletes the family it found.
bool alternativesMayGo(const std::vector<std::vector<Rule>>& files,
                       const std::vector<std::vector<bool>>& kept) {
    for (std::size_t file = 0; file < files.size(); ++file) {
        for (std::size_t i = 0; i < files[file].size(); ++i) {
            const Rule& rule = files[file][i];
            if (kept[file][i] &&
                (rule.putsAnything || !rule.testsByPresence || rule.deletesAFamily)) {
                return false;
            }
        }
    }
    return true;
}

// The ranges of `rule`'s text to leave out: the families of its lists that `needed` cannot
// hold, but the first of a list put before the family found (it becomes the pattern's first
// family where that one was first, and the toolkit reads the first family) and one of each list.
std::vector<std::pair<qsizetype, qsizetype>> unneededAlternatives(const Rule& rule,
                                                                  const Families& needed) {
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    for (const auto& [before, alternatives] : rule.lists) {
        std::vector<std::pair<qsizetype, qsizetype>> list;
        for (std::size_t k = 0; k < alternatives.size(); ++k) {
            const Alternative& alternative = alternatives[k];
            if (!(before && k == 0) && !needed.mayHold(alternative.family)) {
                list.emplace_back(alternative.start, alternative.end);
            }
        }
        if (!list.empty() && list.size() == alternatives.size()) {
            list.erase(list.begin());
        }
        ranges.insert(ranges.end(), list.begin(), list.end());
    }
    return ranges;
}

QString textWithout(QStringView text, const std::vector<std::pair<qsizetype, qsizetype>>& ranges,
                    qsizetype offset) {
    QString kept;
    qsizetype from = 0;
    for (const auto& [start, end] : ranges) {
        kept += text.mid(from, start - offset - from);
        from = end - offset;
    }
    kept += text.mid(from);
    return kept;
}

} // namespace

std::vector<QString> rulesReachedBy(const std::vector<QString>& byFile, const QStringList& queried,
                                    const QStringList& faces) {
    std::vector<QString> wrapped;
    std::vector<std::vector<Rule>> files;
    std::vector<std::vector<bool>> kept;
    for (const QString& own : byFile) {
        wrapped.push_back(wrappedIn(own));
        std::optional<std::vector<Rule>> rules = rulesOf(wrapped.back());
        if (!rules) {
            return byFile;
        }
        kept.emplace_back(rules->size(), true);
        files.push_back(std::move(*rules));
    }
    Families patterns;
    for (const QString& family : queried) {
        patterns.add(family);
    }
    keepReached(files, Rule::On::Patterns, patterns, kept);
    // A font's families are its own, but a test of a rule on fonts is read as if it could also
    // see any family a pattern came to hold.
    Families fonts = patterns;
    for (const QString& family : faces) {
        fonts.add(family);
    }
    keepReached(files, Rule::On::Fonts, fonts, kept);
    // A family no face is named and no test asks for only moves the faces' places in a
    // pattern's families, all alike: fontconfig ranks a face by the first place of a name it
    // has, so such families can be left out of the aliases kept.
    const bool trimming = alternativesMayGo(files, kept);
    Families needed;
    for (const QString& family : faces) {
        needed.add(family);
    }
    for (std::size_t file = 0; file < files.size(); ++file) {
        for (std::size_t i = 0; i < files[file].size(); ++i) {
            for (const QString& family : kept[file][i] ? files[file][i].tested : QStringList{}) {
                needed.add(family);
            }
        }
    }
    std::vector<QString> reached;
    for (std::size_t file = 0; file < files.size(); ++file) {
        QString own;
        for (std::size_t i = 0; i < files[file].size(); ++i) {
            if (kept[file][i]) {
                const Rule& rule = files[file][i];
                const QStringView text =
                    QStringView(wrapped[file]).mid(rule.start, rule.end - rule.start);
                own += trimming ? textWithout(text, unneededAlternatives(rule, needed), rule.start)
                                : text.toString();
            }
        }
        reached.push_back(std::move(own));
    }
    return reached;
}

} // namespace platform::fonts
