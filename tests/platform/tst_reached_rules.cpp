// The font rules the renderer keeps for a label's faces: those that can apply to a pattern made
// with the families in use stay, in order and whole; those no such pattern can reach go; what the
// reading is not sure of stays. On the machine's own rules, what is kept changes no pattern made
// with those families.
#include "platform/draw/font_rules.h"
#include "platform/draw/reached_rules.h"

#include <QTest>
#include <QXmlStreamReader>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

namespace {

using platform::fonts::rulesReachedBy;

// Both names go in by one arg() call, so a percent sign in the first is not taken for a place of
// the second.
QString alias(const QString& family, const QString& preferred) {
    return QStringLiteral("<alias><family>%1</family><prefer><family>%2</family></prefer></alias>")
        .arg(family, preferred);
}

// A match on `target` for the family `family`, which turns hinting off.
QString match(const QString& target, const QString& family, const QString& test = {}) {
    // `test` lands right behind the closing quote of name="family", so the extra attributes passed
    // in must start with a blank.
    return QStringLiteral("<match target=\"%1\"><test name=\"family\"%3><string>%2</string>"
                          "</test><edit name=\"hinting\"><bool>false</bool></edit></match>")
        .arg(target, family, test);
}

// Lets unique_ptr give the pattern back through fontconfig's own function, on early returns too.
struct PatternRelease {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

// A configuration made of `rules` alone, each file as fontconfig would load it.
std::unique_ptr<FcConfig, ConfigRelease> configurationOf(const std::vector<QString>& rules) {
    // Starts empty, without the machine's files, so a pattern is changed by the given rules alone.
    std::unique_ptr<FcConfig, ConfigRelease> config(FcConfigCreate());
    for (const QString& own : rules) {
        // Each entry holds elements without a root, so it gets its own; an empty entry becomes an
        // empty but valid configuration.
        const QByteArray text =
            "<?xml version=\"1.0\"?>\n<fontconfig>" + own.toUtf8() + "</fontconfig>\n";
        // The last argument asks fontconfig to print its complaints, which helps when a caller
        // finds nullptr.
        if (FcConfigParseAndLoadFromMemory(config.get(),
                                           reinterpret_cast<const FcChar8*>(text.constData()),
                                           FcTrue) != FcTrue) {
            return nullptr;
        }
    }
    return config;
}

// Taken by value because remove() works in place. "dejavu  SANS" and "DejaVu Sans" both become
// "dejavusans".
QString folded(QString name) {
    return name.remove(u' ').toCaseFolded();
}

// What of the pattern of `family` (or of the language alone) once `config`'s rules are applied
// can tell faces named `faces` apart: its first family, those of its families the faces are
// named, in order, and all it holds besides families.
QByteArray substituted(FcConfig* config, const QString& family, const QStringList& faces) {
    const std::unique_ptr<FcPattern, PatternRelease> pattern(FcPatternCreate());
    if (family.isEmpty()) {
        // With no family given, the language is all the rules can start from; a family added here
        // would defeat that case.
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    } else {
        // fontconfig copies the string, so the temporary UTF-8 bytes need to last only for this
        // call.
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    }
    // FcMatchPattern applies the rules meant for patterns; those with target "font" or "scan" take
    // no part in this comparison.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    QStringList named;
    FcChar8* value = nullptr;
    // The text returned still belongs to the pattern, so it is copied into a QString before the
    // families are deleted below.
    for (int i = 0; FcPatternGetString(pattern.get(), FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        const QString one = QString::fromUtf8(reinterpret_cast<const char*>(value));
        // The first family counts whatever its name. With faces {"DejaVu Sans"}, the families
        // LCARS, Arial, DejaVu Sans give "LCARS,DejaVu Sans".
        if (i == 0 || std::any_of(faces.begin(), faces.end(), [&](const QString& face) {
                return folded(face) == folded(one);
            })) {
            named << one;
        }
    }
    // Families are removed before the rest is written out; otherwise a dropped family that no face
    // is named would show up as a difference.
    FcPatternDel(pattern.get(), FC_FAMILY);
    // The caller owns this text, hence FcStrFree once it is copied.
    FcChar8* text = FcNameUnparse(pattern.get());
    QByteArray unparsed = named.join(u',').toUtf8() + " | " + reinterpret_cast<const char*>(text);
    FcStrFree(text);
    return unparsed;
}

// The tests hand rulesReachedBy one string per file, the families patterns are made with and the
// names of the faces, and look at the strings it returns. Small invented rules pin down single
// decisions; the last test compares real patterns under the machine's rules.
class ReachedRulesTest : public QObject {
    Q_OBJECT

private slots:
    // `kept` and `dropped` hold pieces of text looked for in the result, so each piece must occur
    // only in the rule it stands for. "Arial" would not do where several rules name it.
    void rulesAreKeptWhereAPatternCanReachThem_data() {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("queried");
        QTest::addColumn<QStringList>("faces");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("dropped");
        QTest::newRow("a family asked for, case and blanks aside")
            << alias("DejaVu Sans", "Kept One") + alias("Verdana", "Dropped One")
            << QStringList{"dejavu  SANS"} << QStringList{} << QStringList{"Kept One"}
            << QStringList{"Dropped One"};
        // The order decides: the first Arial rule comes before anything put Arial in, so it goes;
        // the LCARS rule then adds Arial, and the last rule can apply.
        QTest::newRow("a family a rule kept puts in, for the rules after it only")
            << alias("Arial", "Dropped One") + alias("LCARS", "Arial") + alias("Arial", "Kept One")
            << QStringList{"LCARS"} << QStringList{} << QStringList{"Kept One", "<family>LCARS"}
            << QStringList{"Dropped One"};
        // No pattern holds Verdana, so its rule never adds Arial and the second rule goes too. The
        // result is an empty string for the file.
        QTest::newRow("a rule dropped puts nothing in")
            << alias("Verdana", "Arial") + alias("Arial", "Dropped Two") << QStringList{"LCARS"}
            << QStringList{} << QStringList{} << QStringList{"Verdana", "Dropped Two"};
        // The value comes from the pattern's style, so the family it adds cannot be known
        // beforehand; even the Verdana rule after it has to stay.
        QTest::newRow("a family edited in from anything but a string")
            << QStringLiteral("<match><test name=\"family\"><string>LCARS</string></test>"
                              "<edit name=\"family\" mode=\"prepend\"><name>style</name></edit>"
                              "</match>") +
                   alias("Verdana", "Kept One")
            << QStringList{"LCARS"} << QStringList{} << QStringList{"Kept One"} << QStringList{};
        // LCARS equals none of these names. The first five tests are not a plain comparison of the
        // pattern's families with one name, so they stay; qual="first" and ignore-blanks still
        // leave such a comparison, so those two go.
        QTest::newRow("tests of other forms")
            << match("pattern", "Kept A", " qual=\"all\"") +
                   match("pattern", "Kept B", " compare=\"not_eq\"") +
                   match("pattern", "Kept C", " compare=\"contains\"") +
                   match("pattern", "Kept D", " target=\"font\"") +
                   QStringLiteral("<match><test name=\"family\"><string>Kept E</string>"
                                  "<string>x</string></test></match>") +
                   match("pattern", "Dropped A", " qual=\"first\"") +
                   match("pattern", "Dropped B", " ignore-blanks=\"true\"")
            << QStringList{"LCARS"} << QStringList{}
            << QStringList{"Kept A", "Kept B", "Kept C", "Kept D", "Kept E"}
            << QStringList{"Dropped A", "Dropped B"};
        // The è is beyond plain ASCII letters, so the rule stays although LCARS is clearly another
        // name; Verdana has no such letter and goes.
        QTest::newRow("names whose folding is not sure")
            << alias("Hapax Berbère", "Kept One") + alias("Verdana", "Dropped One")
            << QStringList{"LCARS"} << QStringList{} << QStringList{"Kept One"}
            << QStringList{"Dropped One"};
        // The doubt is on the other side here: no name can be told apart from Ærial with
        // certainty, so a plain Verdana rule stays as well.
        QTest::newRow("a family in use whose folding is not sure")
            << alias("Verdana", "Kept One") << QStringList{"Ærial"} << QStringList{}
            << QStringList{"Kept One"} << QStringList{};
        // Not every letter beyond ASCII is in doubt: ｍｓ ｐ and ＭＳ Ｐ count as the same letters,
        // while the name without Ｐ is surely another one and its rule goes.
        QTest::newRow("full-width letters fold as fontconfig folds them")
            << alias("ｍｓ ｐゴシック", "Kept One") + alias("ＭＳ ゴシック", "Dropped One")
            << QStringList{"ＭＳ Ｐゴシック"} << QStringList{} << QStringList{"Kept One"}
            << QStringList{"Dropped One"};
        // IPAGothic is only a face and DejaVu Sans only a queried family, yet either is enough for
        // a rule on fonts. Verdana is neither. The scan rule stays without its family being in
        // either list.
        QTest::newRow("rules on fonts: the faces' families and the patterns'")
            << match("font", "IPAGothic") + match("font", "DejaVu Sans") +
                   match("font", "Verdana") + match("scan", "Delicious")
            << QStringList{"DejaVu Sans"} << QStringList{"IPAGothic"}
            << QStringList{"IPAGothic", "DejaVu Sans", "Delicious"} << QStringList{"Verdana"};
        // Forms that are not a simple alias or match are kept whole, though nothing in them names
        // LCARS.
        QTest::newRow("other elements, and an alias of two families")
            << QStringLiteral("<selectfont><rejectfont><glob>/kept/*</glob></rejectfont>"
                              "</selectfont><alias><family>Kept A</family><family>Kept B</family>"
                              "<prefer><family>x</family></prefer></alias>")
            << QStringList{"LCARS"} << QStringList{} << QStringList{"/kept/*", "Kept A"}
            << QStringList{};
        // A test on the language says nothing about families, so it may hold for any pattern. Its
        // edit then brings in Noto Sans CJK JP, which keeps the alias after it.
        QTest::newRow("a test of another property")
            << QStringLiteral("<match><test name=\"lang\"><string>ja</string></test>"
                              "<edit name=\"family\"><string>Noto Sans CJK JP</string></edit>"
                              "</match>") +
                   alias("Noto Sans CJK JP", "Kept One")
            << QStringList{"LCARS"} << QStringList{} << QStringList{"<string>ja", "Kept One"}
            << QStringList{};
    }
    void rulesAreKeptWhereAPatternCanReachThem() {
        QFETCH(QString, rules);
        QFETCH(QStringList, queried);
        QFETCH(QStringList, faces);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, dropped);
        // One file goes in, so one string must come out, even when all its rules are dropped.
        const std::vector<QString> reached = rulesReachedBy({rules}, queried, faces);
        QCOMPARE(reached.size(), std::size_t{1});
        for (const QString& text : kept) {
            QVERIFY2(reached[0].contains(text),
                     qPrintable(text + QStringLiteral(" dropped: ") + reached[0]));
        }
        for (const QString& text : dropped) {
            QVERIFY2(!reached[0].contains(text),
                     qPrintable(text + QStringLiteral(" kept: ") + reached[0]));
        }
        // Whole elements, in their order: fontconfig reads what is kept.
        QVERIFY(configurationOf(reached) != nullptr);
        // The kept elements stand side by side, and XML allows a single root, so they are wrapped
        // before reading. atEnd() also turns true on an error, which ends the loop; hasError()
        // then tells the two apart.
        QXmlStreamReader reader(QStringLiteral("<fontconfig>") + reached[0] +
                                QStringLiteral("</fontconfig>"));
        while (!reader.atEnd()) {
            reader.readNext();
        }
        QVERIFY(!reader.hasError());
    }

    // Families no face is named and no test asks for leave the aliases kept, but for the first
    // of a list put before the family found and one of each list; not where a test's outcome
    // could change with them.
    void unneededFamiliesLeaveTheAliases_data() {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("dropped");
        // One alias covers each reason to stay: First heads the list put before LCARS, Face is a
        // face's name, Tested is asked for by the later rule, and Unneeded B is left so that its
        // list is not empty. Unneeded A and C have no such reason.
        const QString lists = QStringLiteral(
            "<alias><family>LCARS</family><prefer><family>First</family><family>Face</family>"
            "<family>Tested</family><family>Unneeded A</family></prefer><accept>"
            "<family>Unneeded B</family><family>Unneeded C</family></accept></alias>");
        const QString later = alias("Tested", "x");
        QTest::newRow("unneeded families")
            << lists + later << QStringList{"First", "Face", "Tested", "Unneeded B"}
            << QStringList{"Unneeded A", "Unneeded C"};
        const QStringList all{"First", "Face", "Tested", "Unneeded A", "Unneeded B", "Unneeded C"};
        // The name of an unneeded family might contain the text tested for, so leaving one out
        // could change the outcome.
        QTest::newRow("a test that any family could pass")
            << lists + later + match("pattern", "Zzz", " compare=\"contains\"") << all
            << QStringList{};
        // Here a single family unlike Zzz makes the test fail, so the presence of each one
        // matters.
        QTest::newRow("a test that every family must pass")
            << lists + later + match("pattern", "Zzz", " qual=\"all\"") << all << QStringList{};
        // Without qual="all" one family that differs from Zzz is enough, and an unneeded family
        // could be that one.
        QTest::newRow("some family other than one")
            << lists + later + match("pattern", "Zzz", " compare=\"not_eq\"") << all
            << QStringList{};
        // This fails only if Zzz itself is present. Unneeded A and C are not Zzz, so the outcome
        // is the same without them and they may go, unlike in the rows above.
        QTest::newRow("no family anywhere equal to one")
            << lists + later + match("pattern", "Zzz", " qual=\"all\" compare=\"not_eq\"")
            << QStringList{"First", "Face", "Tested", "Unneeded B"}
            << QStringList{"Unneeded A", "Unneeded C"};
        QTest::newRow("a family deleted where it was found")
            << lists + later +
                   QStringLiteral("<match><test name=\"family\"><string>LCARS</string></test>"
                                  "<edit name=\"family\" mode=\"delete\"/></match>")
            << all << QStringList{};
        // With no test the edit applies to every pattern, and the family it adds is unknown
        // beforehand.
        QTest::newRow("a family edited in from anything but a string")
            << lists + later +
                   QStringLiteral("<match><edit name=\"family\"><name>style</name></edit></match>")
            << all << QStringList{};
    }
    void unneededFamiliesLeaveTheAliases() {
        QFETCH(QString, rules);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, dropped);
        // The face is written "face" while the alias says "Face": names are matched without regard
        // to case.
        const std::vector<QString> reached = rulesReachedBy({rules}, {"LCARS"}, {"face"});
        QCOMPARE(reached.size(), std::size_t{1});
        for (const QString& family : kept) {
            // The angle brackets make the whole text of an element match, not a part of a longer
            // name.
            QVERIFY2(reached[0].contains(u'>' + family + u'<'),
                     qPrintable(family + QStringLiteral(" dropped: ") + reached[0]));
        }
        for (const QString& family : dropped) {
            QVERIFY2(!reached[0].contains(u'>' + family + u'<'),
                     qPrintable(family + QStringLiteral(" kept: ") + reached[0]));
        }
        QVERIFY(configurationOf(reached) != nullptr);
    }

    // Files are applied one after the other: what one puts in reaches the files after it.
    void filesFollowEachOther() {
        // The same three rules as in the row on order above, now one to a file, so what was put in
        // has to carry over from file to file.
        const std::vector<QString> reached = rulesReachedBy(
            {alias("Arial", "Dropped One"), alias("LCARS", "Arial"), alias("Arial", "Kept One")},
            {"LCARS"}, {});
        // A file left without rules keeps its place as an empty string, so that results and files
        // can be matched by index.
        const std::vector<QString> expected{QString(), alias("LCARS", "Arial"),
                                            alias("Arial", "Kept One")};
        QCOMPARE(reached, expected);
    }

    void unreadableRulesAreAllKept() {
        // The second text breaks off inside a tag. The Verdana rule alone would be dropped for
        // LCARS, but once one file cannot be read all come back unchanged.
        const std::vector<QString> broken{alias("Verdana", "x"), QStringLiteral("<alias><fam")};
        QCOMPARE(rulesReachedBy(broken, {"LCARS"}, {}), broken);
    }

    // On this machine's rules: patterns made with the families in use, or with the language
    // alone, come out of the rules kept as out of all of them.
    void theMachinesRulesGiveTheSamePatterns() {
        FcConfig* system = FcInitLoadConfig();
        const std::optional<std::vector<QString>> byFile =
            platform::fonts::systemRulesByFile(system);
        // Freed before the check below, since QSKIP leaves the function; the gathered strings do
        // not need the configuration any more.
        FcConfigDestroy(system);
        if (!byFile) {
            QSKIP("this machine's font configuration cannot be gathered file by file");
        }
        const QStringList queried{"LCARS",     "OSP-DIN",          "ＭＳ Ｐゴシック", "IPAPGothic",
                                  "IPAGothic", "Noto Sans CJK JP", "DejaVu Sans",     "sans-serif",
                                  "serif",     "monospace"};
        // These names decide which families substituted() compares, so they must be the ones given
        // to rulesReachedBy.
        const QStringList faces{"IPAPGothic", "IPA Pゴシック", "OSP-DIN", "DejaVu Sans"};
        const std::vector<QString> reached = rulesReachedBy(*byFile, queried, faces);
        qsizetype all = 0;
        qsizetype kept = 0;
        for (std::size_t i = 0; i < byFile->size(); ++i) {
            all += byFile->at(i).size();
            kept += reached[i].size();
        }
        // Makes sure something was dropped; otherwise both configurations would be the same and
        // the comparison would prove nothing.
        QVERIFY(kept < all);
        const auto whole = configurationOf(*byFile);
        const auto fewer = configurationOf(reached);
        QVERIFY(whole && fewer);
        // The empty name added at the end stands for the pattern made with the language alone.
        for (const QString& family : queried + QStringList{QString()}) {
            QCOMPARE(substituted(fewer.get(), family, faces),
                     substituted(whole.get(), family, faces));
        }
    }
};

} // namespace

// No window or screen is needed, as the tests work on text and fontconfig's patterns only.
QTEST_GUILESS_MAIN(ReachedRulesTest)
#include "tst_reached_rules.moc"
