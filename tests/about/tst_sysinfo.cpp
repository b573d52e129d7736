/*
 * Tests the system information button from the registry lookup to the started program. A test
 * composes .reg text, parses it into a hive and installs it in the runtime behind a registry that
 * records access rights and open keys; pressSysInfo() then goes through menu and dialog. The
 * outcome is read from the collected messages or from a log that the started program writes. The
 * last tests call GetKeyValue() directly to pin down its buffer limit and its treatment of types.
 */
#include "tests/support/velmora_test.h"

#include "about/frmabout.h"
#include "about/system_information.h"
#include "label/form/form1.h"
#include "platform/registry/reg_file.h"
#include "platform/registry/stand_in_registry.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace reg = platform::registry;

namespace {

// The stand-in, with a record of how the program used it.
class WatchedRegistry final : public reg::Registry {
public:
    // The record is kept in variables of the test, because the registry itself is handed over to
    // the runtime. Both must outlive this object.
    WatchedRegistry(reg::Hive hive, QList<std::uint32_t>& accessAsked, int& openKeys)
        : inner_(std::move(hive)), accessAsked_(accessAsked), openKeys_(openKeys) {}
    long RegOpenKeyExA(reg::Handle root, const char* subKey, std::uint32_t options,
                       std::uint32_t desired, reg::Handle* result) override {
        // Noted before the call, so an open that fails is recorded too.
        accessAsked_ << desired;
        const long answer = inner_.RegOpenKeyExA(root, subKey, options, desired, result);
        // Taken from the registry's own count rather than incremented, so a failed open does not
        // look like a key left open.
        openKeys_ = static_cast<int>(inner_.openHandleCount());
        return answer;
    }
    long RegQueryValueExA(reg::Handle key, const char* name, std::uint32_t* reserved,
                          std::uint32_t* type, unsigned char* data, std::uint32_t* size) override {
        return inner_.RegQueryValueExA(key, name, reserved, type, data, size);
    }
    long RegCloseKey(reg::Handle key) override {
        const long answer = inner_.RegCloseKey(key);
        openKeys_ = static_cast<int>(inner_.openHandleCount());
        return answer;
    }

private:
    reg::StandInRegistry inner_;
    QList<std::uint32_t>& accessAsked_;
    int& openKeys_;
};

QString regString(const QString& text) {
    QString escaped = text;
    // Backslashes go first; the other way round, the backslash added before a quote would itself
    // be doubled. A path C:\a becomes "C:\\a", quotes included.
    escaped.replace("\\", "\\\\").replace("\"", "\\\"");
    return "\"" + escaped + "\"";
}

// A hive with the two entries as given; a null entry is left out, others are .reg data.
reg::Hive hive(const QString& pathEntry, const QString& folderEntry) {
    QString text = "REGEDIT4\r\n\r\n";
    // isNull(), not isEmpty(): only a null string leaves the entry out, while an entry that is
    // present but empty is written as two quotes.
    if (!pathEntry.isNull()) {
        text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n\"PATH\"=" +
                pathEntry + "\r\n\r\n";
    }
    if (!folderEntry.isNull()) {
        text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\r\n"
                "\"MSINFO\"=" +
                folderEntry + "\r\n\r\n";
    }
    // The view passed to the parser points into these bytes, so they need a name that lasts until
    // parsing is done.
    const QByteArray bytes = text.toUtf8();
    return reg::parseRegFile(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void installRecorder(const QString& path) {
    // QFile::copy() refuses to overwrite, and the rows of a test install to the same paths again
    // and again.
    QFile::remove(path);
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_RECORD_START), path));
    // Without the execute permission the program could not be started on Unix.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class SysInfoTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QStringList messages_;
    // These two are written by the WatchedRegistry that useHive() installs.
    QList<std::uint32_t> accessAsked_;
    int openKeys_ = 0;
    std::unique_ptr<label::Form1> form_;

    QString startLog() const { return dir_.filePath("starts.log"); }
    // A log that cannot be opened counts as no starts, since init() removes it and it exists only
    // after a program has run.
    QStringList starts() const {
        QFile log(startLog());
        return log.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts)
                   : QStringList();
    }
    // Replaces the runtime's registry, so it must come before the press that is to read the hive.
    void useHive(reg::Hive h) {
        platform::Runtime::instance().setRegistry(
            std::make_unique<WatchedRegistry>(std::move(h), accessAsked_, openKeys_));
    }
    // Can be called repeatedly in a test: triggering the menu again with the dialog open still
    // leaves a visible dialog to find.
    void pressSysInfo() {
        form_->menuBar()->actions().constFirst()->trigger();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* about = qobject_cast<about::frmAbout*>(w); about && about->isVisible()) {
                about->findChild<QPushButton*>("cmdSysInfo")->click();
                return;
            }
        }
        QFAIL("the About dialog did not open");
    }

private slots:
    // A started program inherits the environment, so the variable is set once before the first
    // test.
    void initTestCase() { qputenv("VELMORA_START_LOG", startLog().toLocal8Bit()); }
    void init() {
        // Starts logged by an earlier test or row would otherwise be counted in this one.
        QFile::remove(startLog());
        messages_.clear();
        accessAsked_.clear();
        platform::Runtime::instance().setMessageBox(
            std::make_unique<RecordingMessageBox>(messages_));
        form_ = std::make_unique<label::Form1>();
        form_->Show();
    }
    void cleanup() { form_.reset(); }

    void findsAndStartsTheProgramOrSaysItCannot_data() {
        QTest::addColumn<QString>("pathEntry");
        QTest::addColumn<QString>("folderEntry");
        QTest::addColumn<QString>("started"); // empty: the message instead
        const QString folder = dir_.filePath("tools");
        const QString program = dir_.filePath("sysinfo-program");
        const QString inFolder = folder + "/MSINFO32.EXE";
        QTest::newRow("neither entry") << QString() << QString() << QString();
        QTest::newRow("first entry names the program")
            << regString(program) << QString() << program;
        // The second entry's folder does hold a program that would start, so falling back to it
        // would show up as a start instead of the message.
        QTest::newRow("first entry names a missing file, second not consulted")
            << regString(dir_.filePath("missing")) << regString(folder) << QString();
        QTest::newRow("second entry's folder holds the program")
            << QString() << regString(folder) << inFolder;
        QTest::newRow("second entry's folder lacks it")
            << QString() << regString(dir_.filePath("empty-folder")) << QString();
        QTest::newRow("second entry names a folder whose MSINFO32.EXE is a folder")
            << QString() << regString(dir_.filePath("folder-named")) << QString();
        // The lookup succeeds without yielding a path, so the message appears although the folder
        // in the second entry would have worked.
        QTest::newRow("first entry of another type counts as found, empty path")
            << "hex(2):41,00" << regString(folder) << QString();
        QTest::newRow("first entry of 0 bytes") << "hex:" << regString(folder) << QString();
        // The number is read as the decimal text 42, which names no file, so the message follows.
        QTest::newRow("first entry a number") << "dword:0000002a" << QString() << QString();
    }
    void findsAndStartsTheProgramOrSaysItCannot() {
        QFETCH(QString, pathEntry);
        QFETCH(QString, folderEntry);
        QFETCH(QString, started);
        QDir().mkpath(dir_.filePath("tools"));
        QDir().mkpath(dir_.filePath("empty-folder"));
        // Creates MSINFO32.EXE itself as a folder, so that a mere check for existence would be
        // fooled.
        QDir().mkpath(dir_.filePath("folder-named/MSINFO32.EXE"));
        // Both programs are installed for each row, also where none may start, so that a wrong
        // start leaves a trace in the log.
        installRecorder(dir_.filePath("tools/MSINFO32.EXE"));
        installRecorder(dir_.filePath("sysinfo-program"));
        useHive(hive(pathEntry, folderEntry));

        pressSysInfo();
        if (started.isEmpty()) {
            QCOMPARE(messages_, QStringList{"現時点ではｼｽﾃﾑ情報を使用できません"});
            // A program runs independently of the test and would log its start a little later, so
            // its absence can only be judged after a wait.
            QTest::qWait(100);
            QVERIFY(starts().isEmpty());
        } else {
            QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
            // Polls, because the log is written by another process. The line logged must be the
            // path of the program expected, not just of some program.
            QTRY_COMPARE(starts(), QStringList{started});
        }
        // Keys must be closed on the failing paths as well as after a successful start.
        QCOMPARE(openKeys_, 0);
        for (std::uint32_t access : accessAsked_) {
            QCOMPARE(access, reg::KeyRead);
        }
    }

    // The one message of the launcher keeps its design: text and OK, no icon.
    void theMessageHasNoIcon() {
        useHive(hive(QString(), QString()));
        // Replaces the recorder that init() installed, because the icon can only be seen on a real
        // box.
        platform::Runtime::instance().setMessageBox(std::make_unique<platform::QtMessageBox>());
        // The box blocks in exec() until it is answered, so the press is handed over as a callable
        // instead of being made here.
        const velmora_test::ShownMessage seen =
            velmora_test::answerMessageBox([this] { pressSysInfo(); });
        QVERIFY(seen.shown);
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.text, QString("現時点ではｼｽﾃﾑ情報を使用できません"));
    }

    void twoPressesStartTwice() {
        const QString program = dir_.filePath("sysinfo-program");
        installRecorder(program);
        useHive(hive(regString(program), QString()));
        pressSysInfo();
        pressSysInfo();
        QTRY_COMPARE(starts().size(), 2);
        QVERIFY(messages_.isEmpty());
    }

    void readsTextUpToTheBufferWhole_data() {
        QTest::addColumn<int>("characters");
        QTest::addColumn<bool>("found");
        QTest::newRow("1023 characters and the zero fill 1024 bytes") << 1023 << true;
        QTest::newRow("one more does not fit") << 1024 << false;
        QTest::newRow("empty text") << 0 << true;
    }
    void readsTextUpToTheBufferWhole() {
        QFETCH(int, characters);
        QFETCH(bool, found);
        // For 0 characters regString() still yields two quotes, so hive() writes the entry and the
        // lookup finds an empty text rather than nothing.
        const QString text(characters, 'x');
        reg::StandInRegistry registry(hive(regString(text), QString()));
        // The old content shows that a failed read clears the value instead of leaving it as it
        // was.
        QString value = "left over";
        QCOMPARE(about::GetKeyValue(registry, reg::LocalMachine, about::gREGKEYSYSINFO,
                                    about::gREGVALSYSINFO, value),
                 found);
        QCOMPARE(value, found ? text : QString());
        QCOMPARE(registry.openHandleCount(), std::size_t{0});
    }

    void numbersReadAsDecimalAndOtherTypesLeaveTheTextAlone() {
        reg::StandInRegistry number(hive("dword:0001e240", QString()));
        // Hexadecimal 1e240 is 65536 + 57920 = 123456.
        QString value;
        QVERIFY(about::GetKeyValue(number, reg::LocalMachine, about::gREGKEYSYSINFO,
                                   about::gREGVALSYSINFO, value));
        QCOMPARE(value, QString("123456"));
        reg::StandInRegistry binary(hive("hex:01,02", QString()));
        value = "as passed";
        // The call reports success although it stores nothing, unlike text that is too long, which
        // fails and clears the value.
        QVERIFY(about::GetKeyValue(binary, reg::LocalMachine, about::gREGKEYSYSINFO,
                                   about::gREGVALSYSINFO, value));
        QCOMPARE(value, QString("as passed"));
    }
};

VELMORA_TEST_MAIN(SysInfoTest)
#include "tst_sysinfo.moc"
