#include "tests/support/velmora_test.h"

#include "platform/base/atomic_file.h"
#include "platform/base/save_reason.h"
#include "platform/window/japanese_catalogue.h"

#include <QRegularExpression>

#include <cstring>
#include <sys/stat.h>

namespace {

// Every number the system has words for, and one past them, which no cause knows.
std::vector<int> errorNumbers() {
    std::vector<int> numbers;
    for (int error = 1; error <= 134; ++error) {
        numbers.push_back(error);
    }
    return numbers;
}

// What is left of a message once the folder and the system's words are out of it: Latin
// letters there are English that the catalogue did not turn into Japanese. The one Latin word
// of the Japanese is the name of a FIFO.
bool japanese(QString message, const QString& folder, int error) {
    message.remove(folder).remove(QString::fromLocal8Bit(std::strerror(error)));
    message.remove(QStringLiteral("FIFO"));
    return !message.isEmpty() && !message.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

} // namespace

class SaveReasonTest : public QObject {
    Q_OBJECT

    const platform::JapaneseCatalogue catalogue_; // as the editor installs it

private slots:
    // The window is Japanese whatever the locale, and so is every cause of a failed save in it
    // and in the renderer's Japanese, under the catalogue the editor installs.
    void everyCauseReadsInJapanese_data() {
        QTest::addColumn<int>("error");
        for (const int error : errorNumbers()) {
            QTest::newRow(std::strerror(error)) << error;
        }
        const std::pair<const char*, mode_t> nodes[] = {{"FIFO", S_IFIFO},
                                                        {"socket", S_IFSOCK},
                                                        {"character device", S_IFCHR},
                                                        {"block device", S_IFBLK},
                                                        {"special file", 0}};
        for (const auto& [name, type] : nodes) {
            QTest::newRow(name) << platform::notAFileError({type, false});
            QTest::addRow("link to a %s", name) << platform::notAFileError({type, true});
        }
    }
    void everyCauseReadsInJapanese() {
        QFETCH(int, error);
        const QString folder = QStringLiteral("/tmp/labels");
        const QString window = platform::saveFailureReason(error, folder);
        QVERIFY2(japanese(window, folder, error), qPrintable(window));
        const QString apart = platform::saveFailureExplanation(error, folder);
        QVERIFY2(japanese(apart, folder, error), qPrintable(apart));
    }

    // The system's words go inside the window's sentence, once, where it says what happened;
    // a folder whose name looks like a place for them stays as it is.
    void theSystemsWordsAreInTheWindowsSentence_data() {
        QTest::addColumn<int>("error");
        for (const int error : {ENOSPC, EACCES, ENOENT, EBUSY, EILSEQ, EXDEV}) {
            QTest::newRow(std::strerror(error)) << error;
        }
    }
    void theSystemsWordsAreInTheWindowsSentence() {
        QFETCH(int, error);
        const QString folder = QStringLiteral("/tmp/%2 %1");
        const QString words = QString::fromLocal8Bit(std::strerror(error));
        const QString window = platform::saveFailureReason(error, folder);
        QCOMPARE(window.count(words), 1);
        QVERIFY2(window.contains(QStringLiteral("（%1）。").arg(words)), qPrintable(window));
        QVERIFY2(!platform::saveFailureExplanation(error, folder).contains(words),
                 qPrintable(platform::saveFailureExplanation(error, folder)));
        if (window.contains(u'「')) {
            QVERIFY2(window.contains(QStringLiteral("「/tmp/%2 %1」")), qPrintable(window));
        }
    }
};

VELMORA_TEST_MAIN(SaveReasonTest)

#include "tst_save_reason.moc"
