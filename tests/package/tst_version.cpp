// Every place that names the program's version names the same one: the About dialog, the
// renderer's --version, the Debian package, its changelog and the AppStream release.
#include "tests/support/velmora_test.h"

#include "about/frmabout.h"
#include "label/form/form1.h"
#include "platform/window/controls.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// A file that can't be opened reads as empty, so its version comes out empty and the row fails at
// the comparison.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// With the multiline option, ^ and $ match at each line, so a pattern finds its line anywhere in
// the text. The first match wins, which in the changelog is the topmost entry.
QString firstMatch(const QString& text, const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text).captured(1);
}

QString aboutVersion() {
    label::Form1 form;
    form.Show();
    form.menuBar()->actions().constFirst()->trigger();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<about::frmAbout*>(widget); dialog && dialog->isVisible()) {
            const QString caption =
                dialog->findChild<platform::FixedLabel*>("lblVersion")->caption();
            // The caption is copied before the dialog is closed, and closing it keeps it from
            // outliving the form.
            dialog->close();
            const QString prefix = QStringLiteral("ﾊﾞｰｼﾞｮﾝ ");
            return caption.startsWith(prefix) ? caption.mid(prefix.size()) : caption;
        }
    }
    return {};
}

QString rendererVersion() {
    QProcess renderer;
    renderer.start(VELMORA_LABEL_PROGRAM, {"--version"});
    // A program that fails to start ends the wait too, and the empty result is then refused by the
    // format check in the test.
    if (!renderer.waitForFinished(30000) || renderer.exitCode() != 0) {
        return {};
    }
    return firstMatch(QString::fromUtf8(renderer.readAllStandardOutput()),
                      R"(^velmora-label (\S+)$)");
}

QString appStreamRelease() {
    QXmlStreamReader xml(fileText(VELMORA_METAINFO_FILE));
    // readNextStartElement() also returns false at a closing tag, so only atEnd() ends the loop,
    // and the body has to check that it stands on a start element.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == u"release") {
            return xml.attributes().value("version").toString();
        }
        // Only component and releases are entered; other elements are skipped whole, so a release
        // nested in one is not taken.
        if (xml.isStartElement() && xml.name() != u"component" && xml.name() != u"releases") {
            xml.skipCurrentElement();
        }
    }
    return {};
}

} // namespace

class VersionTest : public QObject {
    Q_OBJECT

private slots:
    void everyPlaceNamesTheRenderersVersion_data() {
        QTest::addColumn<QString>("version");
        QTest::newRow("About dialog") << aboutVersion();
        // The pattern holds )" itself, which would end a raw string without the re delimiter.
        QTest::newRow("Debian package") << firstMatch(
            fileText(VELMORA_CPACK_CONFIG), R"re(^set\(CPACK_PACKAGE_VERSION "(.*)"\)$)re");
        QTest::newRow("Debian changelog")
            << firstMatch(fileText(VELMORA_DEBIAN_CHANGELOG), R"(^\S+ \(([^)]*)\))");
        QTest::newRow("AppStream release") << appStreamRelease();
    }
    void everyPlaceNamesTheRenderersVersion() {
        QFETCH(QString, version);
        const QString renderer = rendererVersion();
        // Checked first, because an empty renderer version would equal the empty one of a place
        // that could not be read.
        QVERIFY2(QRegularExpression(R"(^\d+\.\d+\.\d+$)").match(renderer).hasMatch(),
                 qPrintable("not major.minor.revision: '" + renderer + "'"));
        QCOMPARE(version, renderer);
    }
};

VELMORA_TEST_MAIN(VersionTest)
#include "tst_version.moc"
