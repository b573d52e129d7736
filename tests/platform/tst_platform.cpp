/*
 * Drives the program's process-wide parts from a test: wrapped handlers that throw, the event loop
 * and Qt's message handler. Failures and messages are collected in string lists, through a message
 * box set on the one Runtime instance and through an installed message function. Both replacements
 * outlive the test that makes them, so each of those tests also puts a usual one back.
 */
#include "tests/support/velmora_test.h"

#include "platform/base/failure.h"
#include "platform/base/runtime_folder_notice.h"
#include "platform/base/version.h"
#include "platform/window/runtime.h"

#include <QTimer>
#include <QWidget>

namespace {

struct Handlers : QWidget {
    void fails() { throw platform::Failure(platform::Failure::PathAccess, "書けません"); }
    void failsOddly() { throw 42; }
};

} // namespace

class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void versionIsOneZeroOne() {
        QCOMPARE(platform::version::major, 1);
        QCOMPARE(platform::version::minor, 0);
        QCOMPARE(platform::version::revision, 1);
    }

    void aFailureEscapingAHandlerIsReportedAndTheProgramGoesOn() {
        QStringList shown;
        platform::Runtime::instance().setMessageBox(std::make_unique<RecordingMessageBox>(shown));
        Handlers handlers;
        // The wrapper is called at once, with no event loop; an exception getting through it would
        // end the test here.
        platform::handler(&handlers, &Handlers::fails)();
        platform::handler(&handlers, &Handlers::failsOddly)();
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[0].contains("書けません"));
        // A thrown int carries no text, so the box is expected to show general words instead.
        QVERIFY(shown[1].contains("原因不明"));
        platform::Runtime::instance().setMessageBox(std::make_unique<platform::QtMessageBox>());
    }

    void endStopsTheEventLoopAtOnce() {
        bool ranAfterEnd = false;
        QObject context; // cancels the second timer when the test ends
        // Fires only once exec() runs the loop, so end() is called from inside it.
        QTimer::singleShot(0, &context, [] { platform::Runtime::end(); });
        QTimer::singleShot(50, &context, [&ranAfterEnd] { ranAfterEnd = true; });
        QCOMPARE(platform::Runtime::exec(), 0);
        QVERIFY(!ranAfterEnd);
    }

    // Only Qt's notice that XDG_RUNTIME_DIR is unset is dropped; every other message, the same
    // words at another level included, still reaches the handler that was in place.
    void onlyTheRuntimeFolderNoticeIsDropped() {
        static QStringList received; // a message handler is a plain function
        received.clear();
        const QtMessageHandler testlib =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                      const QString& message) { received << message; });
        // Called after the recorder is installed, so that the recorder is the handler messages are
        // passed on to.
        platform::dropRuntimeFolderNotice();
        const char* notice = "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/x'";
        qWarning("%s", notice);
        qWarning("QStandardPaths: wrong permissions on runtime directory /tmp/x");
        qCritical("%s", notice);
        qInfo("This plugin does not support raise()");
        // Goes back before the comparison, because a failing QCOMPARE returns at once.
        qInstallMessageHandler(testlib);
        QCOMPARE(received,
                 (QStringList{"QStandardPaths: wrong permissions on runtime directory /tmp/x",
                              notice, "This plugin does not support raise()"}));
    }
};

VELMORA_TEST_MAIN(PlatformTest)
#include "tst_platform.moc"
