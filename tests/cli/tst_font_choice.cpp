// Which faces velmora-label draws a single label with: it lists only the faces the label needs,
// yet a face installed as "LCARS" still wins, a font installed since the last run counts on the
// next, and what it draws is what the whole font configuration gives (a batch lists every face).
#include "tests/support/test_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fontconfig/fontconfig.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

using velmora_test::contents;
using velmora_test::writeFile;

// The font that stands in for a real "LCARS": any installed face that looks unlike the
// substitute does.
QString stand_in_face() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    QString path;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        path = QFile::decodeName(reinterpret_cast<const char*>(file));
    }
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

// The configuration the test itself runs under: the system's, or the one FONTCONFIG_FILE names.
QString systemConfiguration() {
    const QString named = qEnvironmentVariable("FONTCONFIG_FILE");
    return named.isEmpty() ? QStringLiteral("/etc/fonts/fonts.conf") : named;
}

class FontChoiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    QDir dir_;

    // A configuration with the system's rules and fonts plus a folder of its own, whose file
    // named like the stand-in face is scanned as a face of the family "LCARS".
    QString configurationWithFolder() {
        const QString fonts = dir_.filePath("fonts");
        QDir().mkpath(fonts);
        QString config = dir_.filePath("fonts.conf");
        const QString renamed = fonts + u'/' + QFileInfo(stand_in_face()).fileName();
        writeFile(config, QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                                         "<include>%1</include>\n<dir>%2</dir>\n"
                                         "<cachedir>%3</cachedir>\n"
                                         "<match target=\"scan\"><test name=\"file\"><string>%4"
                                         "</string></test><edit name=\"family\" mode=\"assign\">"
                                         "<string>LCARS</string></edit></match>\n</fontconfig>\n")
                              .arg(systemConfiguration(), fonts, dir_.filePath("fc-cache"), renamed)
                              .toUtf8());
        return config;
    }

    void installStandIn() {
        const QString fonts = dir_.filePath("fonts");
        QVERIFY(QFile::copy(stand_in_face(), fonts + u'/' + QFileInfo(stand_in_face()).fileName()));
        // A folder changed within the second its cache was written would look unchanged to a
        // cache that keeps whole seconds.
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(fonts).constData(), &status), 0);
        const utimbuf later{status.st_atime + 5, status.st_mtime + 5};
        QCOMPARE(::utime(QFile::encodeName(fonts).constData(), &later), 0);
    }

    // One label from the command line, the texts not given being the editor's as the batch's
    // row has them; empty configuration: the test's own.
    QByteArray single(const QString& configuration, const QString& cache,
                      const QStringList& texts = {}) {
        const QString output = dir_.filePath("single.bmp");
        QFile::remove(output);
        run(configuration, cache,
            QStringList{"--editor-texts"} + texts + QStringList{"--force", "-o", output});
        return contents(output);
    }

    // The same label as the only row of a batch, which lists every face of the configuration.
    QByteArray batch(const QString& configuration, const QStringList& texts = {}) {
        QByteArray csv = "number,line1,line2,line3,output\n";
        QStringList values{
            "954", "AUXILIARY SYSTEMS 32-2398",
            "CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR TO BE. A STITCH IN",
            "TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM."};
        for (qsizetype i = 1; i < texts.size(); i += 2) {
            const QString& option = texts[i - 1];
            values[option == u"--number" ? 0 : option.back().digitValue()] = texts[i];
        }
        for (const QString& value : values) {
            csv += '"' + value.toUtf8() + "\",";
        }
        csv += "batch.bmp\n";
        writeFile(dir_.filePath("rows.csv"), csv);
        QFile::remove(dir_.filePath("out/batch.bmp"));
        run(configuration, dir_.filePath("cache"),
            {"--batch", dir_.filePath("rows.csv"), "--out-dir", dir_.filePath("out"), "-q"});
        return contents(dir_.filePath("out/batch.bmp"));
    }

    void run(const QString& configuration, const QString& cache, const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!configuration.isEmpty()) {
            environment.insert(QStringLiteral("FONTCONFIG_FILE"), configuration);
        }
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELMORA_LABEL_PROGRAM), arguments);
        QVERIFY(process.waitForFinished(120'000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    }

private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        dir_ = QDir(folder_->path());
        QVERIFY(!stand_in_face().isEmpty());
    }
    void cleanup() { folder_.reset(); }

    void installedLabelFaceWins() {
        const QString config = configurationWithFolder();
        installStandIn();
        const QByteArray usual = single({}, dir_.filePath("cache"));
        const QByteArray withFace = single(config, dir_.filePath("cache"));
        QVERIFY(!usual.isEmpty());
        QVERIFY(withFace != usual);
        QVERIFY(withFace == batch(config));
    }

    void fontInstalledSinceTheLastRunCountsOnTheNext() {
        const QString config = configurationWithFolder();
        const QString cache = dir_.filePath("cache");
        const QByteArray before = single(config, cache);
        const QString kept = QDir(cache + QStringLiteral("/velmora-label"))
                                 .entryInfoList(QDir::Files)
                                 .value(0)
                                 .filePath();
        QVERIFY(!kept.isEmpty());
        const QDateTime keptAt = QFileInfo(kept).lastModified();
        // From what the first run kept: the file written beside the configuration changes none
        // of what fontconfig reads.
        QVERIFY(before == single(config, cache));
        QCOMPARE(QFileInfo(kept).lastModified(), keptAt);
        installStandIn();
        const QByteArray after = single(config, cache);
        QVERIFY(after != before);
        QVERIFY(after == batch(config));
    }

    // A rule of the configuration that changes how faces are drawn holds on the first run and
    // on the next, which starts from what the first kept instead of the configuration's files.
    void drawingRulesHoldFromWhatWasKept_data() {
        QTest::addColumn<QString>("rule");
        QTest::newRow("no antialiasing")
            << QStringLiteral("<match target=\"font\"><edit name=\"antialias\" mode=\"assign\">"
                              "<bool>false</bool></edit></match>");
        QTest::newRow("no antialiasing, from an included file")
            << QStringLiteral("<include>%1</include>");
    }
    void drawingRulesHoldFromWhatWasKept() {
        QFETCH(QString, rule);
        if (rule.contains(u"%1")) {
            const QString included = dir_.filePath("drawing.conf");
            writeFile(included, "<?xml version=\"1.0\"?>\n<fontconfig><match target=\"font\">"
                                "<edit name=\"antialias\" mode=\"assign\"><bool>false</bool>"
                                "</edit></match></fontconfig>\n");
            rule = rule.arg(included);
        }
        const QString config = dir_.filePath("rules.conf");
        writeFile(config, QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                                         "<include>%1</include>\n%2\n</fontconfig>\n")
                              .arg(systemConfiguration(), rule)
                              .toUtf8());
        const QString cache = dir_.filePath("cache");
        const QByteArray whole = batch(config);
        QVERIFY(whole != batch({}));
        QVERIFY(single(config, cache) == whole);
        QVERIFY(single(config, cache) == whole);
    }

    // Texts whose characters no label face has: the faces fallen back to are the ones the whole
    // configuration gives, whether found afresh, kept from an earlier run, or with nowhere to
    // keep them.
    void fallbackFacesAreTheWholeConfigurationsOnes_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("japanese and symbols")
            << QStringList{"--number", "★⚙", "--line1", "品番 ラベル ⚙♻✈", "--line2", "→ ☃ 😀"};
        QTest::newRow("other scripts")
            << QStringList{"--line1", "한글 ไทย", "--line2", "हिन्दी Ελληνικά", "--line3", "עברית"};
    }
    void fallbackFacesAreTheWholeConfigurationsOnes() {
        QFETCH(QStringList, texts);
        const QByteArray whole = batch({}, texts);
        QVERIFY(!whole.isEmpty());
        const QString cache = dir_.filePath("cache");
        QVERIFY(single({}, cache, texts) == whole);
        QVERIFY(single({}, cache, texts) == whole);
        const QString notAFolder = dir_.filePath("file");
        writeFile(notAFolder, "not a folder");
        QVERIFY(single({}, notAFolder, texts) == whole);
    }

    // What was kept is not written again by a run that finds nothing new: the file stays the
    // one the first run made, whatever the texts (the editor's, other scripts, symbols no label
    // face has), and also for a run whose characters are fewer.
    void keptFacesAreNotWrittenAgain_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("the editor's") << QStringList{};
        QTest::newRow("japanese and symbols")
            << QStringList{"--number", "★⚙", "--line1", "品番 ラベル ⚙♻✈", "--line2", "→ ☃ 😀"};
        QTest::newRow("other scripts")
            << QStringList{"--line1", "한글 ไทย", "--line2", "हिन्दी Ελληνικά", "--line3", "עברית"};
    }
    void keptFacesAreNotWrittenAgain() {
        QFETCH(QStringList, texts);
        const QString cache = dir_.filePath("cache");
        const QByteArray first = single({}, cache, texts);
        const QFileInfoList kept =
            QDir(cache + QStringLiteral("/velmora-label")).entryInfoList(QDir::Files);
        QCOMPARE(kept.size(), 1);
        const auto stamp = [&kept] {
            struct stat status {};
            ::stat(QFile::encodeName(kept.front().filePath()).constData(), &status);
            return std::pair{status.st_ino,
                             status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
        };
        const auto before = stamp();
        QVERIFY(single({}, cache, texts) == first);
        QCOMPARE(stamp(), before);
        QVERIFY(!single({}, cache, texts.mid(0, 2)).isEmpty());
        QCOMPARE(stamp(), before);
    }
};

} // namespace

QTEST_GUILESS_MAIN(FontChoiceTest)
#include "tst_font_choice.moc"
