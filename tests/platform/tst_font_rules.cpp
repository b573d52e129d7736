// The system's font rules gathered file by file, as fontconfig applies them: a file's own rules
// after those of the files it includes, a folder's files in the order of their names, and no
// answer where the gathering cannot follow what fontconfig does.
#include "tests/support/test_files.h"

#include "platform/draw/font_rules.h"

#include <QTemporaryDir>
#include <QTest>

#include <fontconfig/fontconfig.h>

namespace {

using velmora_test::writeFile;

// A rule that says where it comes from.
QByteArray rule(const QByteArray& marker) {
    return "<alias><family>" + marker + "</family><prefer><family>Sans</family></prefer></alias>";
}

QByteArray configuration(const QByteArray& elements) {
    return "<?xml version=\"1.0\"?>\n<fontconfig>" + elements + "</fontconfig>\n";
}

class FontRulesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // What is gathered when fontconfig starts from `top`.
    std::optional<std::vector<QString>> gathered(const QString& top) {
        qputenv("FONTCONFIG_FILE", QFile::encodeName(top));
        FcConfig* loaded = FcInitLoadConfig();
        std::optional<std::vector<QString>> rules = platform::fonts::systemRulesByFile(loaded);
        FcConfigDestroy(loaded);
        qunsetenv("FONTCONFIG_FILE");
        return rules;
    }

private slots:
    void includedFilesComeFirstAndAFolderByName() {
        const QString folder = dir_.filePath("conf.d");
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + "/20-a.conf", configuration(rule("twenty")));
        writeFile(folder + "/10-b.conf", configuration(rule("ten")));
        // fontconfig reads only the names that start with a digit.
        writeFile(folder + "/local.conf", configuration(rule("unread")));
        writeFile(dir_.filePath("inner.conf"), configuration(rule("inner")));
        const QString top = dir_.filePath("top.conf");
        writeFile(top, configuration(rule("before") + "<dir>/nowhere</dir><include>" +
                                     QFile::encodeName(dir_.filePath("inner.conf")) +
                                     "</include><include>" + QFile::encodeName(folder) +
                                     "</include><cachedir>/nowhere</cachedir>" + rule("after")));
        const std::optional<std::vector<QString>> rules = gathered(top);
        QVERIFY(rules.has_value());
        QCOMPARE(rules->size(), std::size_t{4});
        QVERIFY(rules->at(0).contains(u"inner"));
        QVERIFY(rules->at(1).contains(u"ten"));
        QVERIFY(rules->at(2).contains(u"twenty"));
        const QString& own = rules->at(3);
        QVERIFY(own.indexOf(u"before") >= 0 && own.indexOf(u"before") < own.indexOf(u"after"));
        for (const QString& part : *rules) {
            QVERIFY(!part.contains(u"unread") && !part.contains(u"nowhere"));
        }
    }

    void nothingWhereTheGatheringCannotFollow_data() {
        QTest::addColumn<QByteArray>("elements");
        QTest::newRow("an include prefix it does not know") << QByteArray(
            "<include ignore_missing=\"yes\" prefix=\"cwd\">elsewhere.conf</include>");
        QTest::newRow("remapped folders")
            << QByteArray("<remap-dir as-path=\"/usr/share/fonts\">/elsewhere</remap-dir>");
    }
    void nothingWhereTheGatheringCannotFollow() {
        QFETCH(QByteArray, elements);
        const QString top = dir_.filePath("top.conf");
        writeFile(top, configuration(rule("mine") + elements));
        QVERIFY(!gathered(top).has_value());
    }
};

} // namespace

QTEST_GUILESS_MAIN(FontRulesTest)
#include "tst_font_rules.moc"
