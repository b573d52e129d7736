#include "test_files.h"
#include "velmora_test.h"

#include <bitmap.h>
#include <commondialog.h>
#include <failure.h>
#include <form1.h>
#include <label_renderer.h>
#include <picturebox.h>
#include <print_module.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace {

using velmora_test::contents;

// Answers the save dialog as a user would, and remembers what the editor asked.
struct ScriptedSaveDialog final : platform::SaveDialog {
    struct Log {
        QList<QStringList> filters;
        QStringList offeredNames;
    };
    ScriptedSaveDialog(std::optional<QString> answer, Log& log)
        : answer_(std::move(answer)), log_(log) {}
    std::optional<QString> askSaveName(QWidget*, const QStringList& nameFilters,
                                       const QString& fileName) override {
        log_.filters << nameFilters;
        log_.offeredNames << fileName;
        return answer_;
    }
    std::optional<QString> answer_;
    Log& log_;
};

// A printer that refuses every page, as one that has gone away would.
struct RefusingPrinter final : platform::Printer {
    void paintPicture(const QImage&, float, float) override {
        throw platform::Failure(platform::Failure::Printer,
                                "プリンター「test」が印刷ジョブを受け付けませんでした。");
    }
    void endDoc() override {}
};

// Holds the process's file-size limit low, as a full disk would stop a write.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

// Each way a save can fail, with words that only its own explanation uses.
const std::pair<QString, QString> failureCauses[] = {
    {"folder missing", "」がありません（"},
    {"path is a folder", "同じ名前のフォルダーがあります"},
    {"parent is a file", "」はフォルダーではありません"},
    {"read-only folder", "に書き込む権限がありません"},
    {"disk full", "ディスクの空き容量が足りない"},
    {"name too long", "名前が長すぎます"},
    {"NUL in the name", "NUL 文字"},
};

// Set for the run of the read-only row inside its own mount namespace: the read-only folder.
constexpr const char* readOnlyFolderVariable = "VELMORA_TEST_READ_ONLY_FOLDER";

// Runs this suite's read-only row again, as root, in a private mount namespace where the
// folder is bind-mounted read-only; the mount goes with the namespace. Returns what went
// wrong, or nothing.
QString saveIntoReadOnlyMount(const QString& folder) {
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(readOnlyFolderVariable, folder);
    run.setProcessEnvironment(environment);
    run.start("unshare", {"--mount", "--propagation", "private", "sh", "-c",
                          R"(mount --bind -o ro "$0" "$0" && exec "$1" "$2")", folder,
                          QCoreApplication::applicationFilePath(),
                          "failedSaveSaysWhereAndWhyAndKeepsTheOldFile:read-only folder"});
    if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit ||
        run.exitCode() != 0) {
        return "the row in a read-only mount failed (it needs unshare and mount from "
               "util-linux, as root):\n" +
               QString::fromLocal8Bit(run.readAll()) + run.errorString();
    }
    return {};
}

QImage readByQt(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "BMP");
    return reader.read();
}

QByteArray writtenByQt(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "BMP").write(picture);
    return bytes;
}

// Labels a user could save: every background, empty and crowded texts, a line break.
QList<QImage> sampleLabels() {
    QList<QImage> labels;
    platform::Canvas canvas;
    for (int background = 0; background < label::backgroundCount; ++background) {
        label::drawLabel(canvas, label::backgroundPicture(background), label::defaultTexts());
        labels << canvas.image();
    }
    label::drawLabel(canvas, label::backgroundPicture(2), label::LabelTexts{});
    labels << canvas.image();
    label::drawLabel(canvas, label::initialCanvasPicture(),
                     {"WWW", QString(30, u'M'), "A\r\nB", QString(75, u'8')});
    labels << canvas.image();
    return labels;
}

} // namespace

class ExportTest : public QObject {
    Q_OBJECT

    QStringList messages_;
    ScriptedSaveDialog::Log log_;
    std::unique_ptr<label::Form1> form_;
    std::unique_ptr<QTemporaryDir> folder_;
    QDir dir_;

    void answerSaveWith(std::optional<QString> answer) {
        platform::Runtime::instance().setSaveDialog(
            std::make_unique<ScriptedSaveDialog>(std::move(answer), log_));
    }
    void save() { form_->findChild<QPushButton*>("Command2")->click(); }
    const QImage& canvas() const {
        return form_->findChild<platform::PictureBox*>("Picture1(5)")->image();
    }

private slots:
    void init() {
        messages_.clear();
        log_ = {};
        platform::Runtime::instance().setMessageBox(
            std::make_unique<RecordingMessageBox>(messages_));
        form_ = std::make_unique<label::Form1>();
        form_->Show();
        folder_ = std::make_unique<QTemporaryDir>();
        dir_ = QDir(folder_->path());
    }
    void cleanup() {
        form_.reset();
        folder_.reset();
    }

    // The failures the editor reports are warnings, in the toolkit's own message box.
    void failuresAreShownWithTheWarningIcon_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("named");
        QTest::newRow("save") << "Command2"
                              << "no/such/folder/label.bmp";
        QTest::newRow("print") << "Command5"
                               << "受け付けませんでした";
    }
    void failuresAreShownWithTheWarningIcon() {
        QFETCH(QString, button);
        QFETCH(QString, named);
        platform::Runtime& runtime = platform::Runtime::instance();
        runtime.setMessageBox(std::make_unique<platform::QtMessageBox>());
        runtime.setPrinter(std::make_unique<RefusingPrinter>());
        answerSaveWith(dir_.filePath("no/such/folder/label.bmp"));
        const velmora_test::ShownMessage seen = velmora_test::answerMessageBox(
            [&] { form_->findChild<QPushButton*>(button)->click(); });
        runtime.setPrinter(
            std::make_unique<platform::PrintModule>(platform::PrintModule::installedPath()));
        QVERIFY(seen.shown);
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QVERIFY2(seen.text.contains(named), qPrintable(seen.text));
    }

    void savesExactlyWhatTheCanvasShowsUnderExactlyTheChosenName_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("bmp") << "label.bmp";
        QTest::newRow("upper-case extension") << "LABEL.BMP";
        QTest::newRow("no extension") << "label";
        QTest::newRow("another extension") << "label.png";
        QTest::newRow("japanese path") << "日本語のフォルダー/ラベル.bmp";
        QTest::newRow("longest name the folder takes") << QString(251, u'n') + ".bmp";
    }
    void savesExactlyWhatTheCanvasShowsUnderExactlyTheChosenName() {
        QFETCH(QString, name);
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        answerSaveWith(path);
        save();
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
        QVERIFY(contents(path).startsWith("BM"));
        QImageReader reader(path, "BMP");
        const QImage saved = reader.read();
        QCOMPARE(saved.size(), QSize(284, 58));
        const QByteArray bytes = contents(path);
        QCOMPARE(static_cast<int>(bytes.at(28)), 24); // bits per pixel: antialiased text

        QVERIFY(velmora_test::samePixels(saved, canvas()));
        QVERIFY(!QFile::exists(path + ".bmp"));
    }

    // The program's own bitmap reader and writer stand in for the toolkit's: same bytes out,
    // same pixels in, on every built-in picture and on saved labels.
    void bitmapCodecAgreesWithTheToolkit() {
        QStringList pictures{":/backgrounds/canvas-initial.bmp"};
        for (int i = 0; i < label::backgroundCount; ++i) {
            pictures << QStringLiteral(":/backgrounds/background%1.bmp").arg(i);
        }
        for (const QString& path : pictures) {
            const QByteArray bytes = contents(path);
            const std::optional<QImage> own = platform::bitmap::decode(bytes);
            QVERIFY2(own, qPrintable(path));
            const QImage qt = readByQt(bytes);
            QVERIFY2(velmora_test::samePixels(*own, qt), qPrintable(path));
            QCOMPARE(own->dotsPerMeterX(), qt.dotsPerMeterX());
        }
        for (const QImage& labelImage : sampleLabels()) {
            const QByteArray bytes = platform::bitmap::encode(labelImage);
            QCOMPARE(bytes, writtenByQt(labelImage));
            const std::optional<QImage> own = platform::bitmap::decode(bytes);
            QVERIFY(own);
            QVERIFY(velmora_test::samePixels(*own, labelImage));
            QVERIFY(velmora_test::samePixels(readByQt(bytes), labelImage));
        }
    }

    void bitmapReaderRefusesWhatItCannotRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = platform::bitmap::encode(sampleLabels().front());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a bitmap") << QByteArray("GIF89a").leftJustified(200, '\0');
        QTest::newRow("cut short") << good.left(good.size() - 1);
        QTest::newRow("headers only") << good.left(54);
        QByteArray compressed = good;
        compressed[30] = 1; // run-length encoded
        QTest::newRow("compressed") << compressed;
        QByteArray depth = good;
        depth[28] = 16;
        QTest::newRow("16 bits") << depth;
        QByteArray offset = good;
        offset[10] = char(0xF0);
        QTest::newRow("pixels past the end") << offset;
    }
    void bitmapReaderRefusesWhatItCannotRead() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!platform::bitmap::decode(bytes));
    }

    void filterIsSetOnEveryClickAndTheNameIsKept() {
        const QString path = dir_.filePath("kept.bmp");
        answerSaveWith(path);
        save();
        save();
        const QStringList expected = {"ビットマップ (*.BMP) (*.[bB][mM][pP])"};
        QCOMPARE(log_.filters, (QList<QStringList>{expected, expected}));
        QCOMPARE(log_.offeredNames, (QStringList{"", path}));
    }

    void savesTheLabelAsLastDrawnNotAsEdited() {
        const QImage drawn = canvas();
        form_->findChild<QLineEdit*>("Text1")->setText("777");
        const QString path = dir_.filePath("as-drawn.bmp");
        answerSaveWith(path);
        save();
        QVERIFY(velmora_test::samePixels(QImage(path, "BMP"), drawn));
    }

    void cancelOrEmptyNameWritesNothingAndSaysNothing_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("empty name") << false;
    }
    void cancelOrEmptyNameWritesNothingAndSaysNothing() {
        QFETCH(bool, cancel);
        QTemporaryDir empty;
        QDir::setCurrent(empty.path());
        answerSaveWith(cancel ? std::nullopt : std::optional<QString>(QString()));
        save();
        QVERIFY(messages_.isEmpty());
        QVERIFY(QDir(empty.path()).isEmpty());
        QDir::setCurrent(QDir::rootPath());
    }

    void failedSaveSaysWhereAndWhyAndKeepsTheOldFile_data() {
        QTest::addColumn<QString>("where");
        // Words that only this cause's explanation uses: every save error closes with the same
        // advice about folders, free space and permissions, so that advice proves nothing.
        QTest::addColumn<QString>("cause");
        for (const auto& [where, cause] : failureCauses) {
            QTest::newRow(qPrintable(where)) << where << cause;
        }
    }
    void failedSaveSaysWhereAndWhyAndKeepsTheOldFile() {
        QFETCH(QString, where);
        QFETCH(QString, cause);
        const QByteArray old = "an older label that must survive";
        QString path;
        std::unique_ptr<FileSizeLimit> limit;
        bool keepsOldFile = false;
        const QString readOnlyFolder = qEnvironmentVariable(readOnlyFolderVariable);
        if (where == "folder missing") {
            path = dir_.filePath("no/such/folder/label.bmp");
        } else if (where == "path is a folder") {
            path = dir_.filePath("a-folder");
            QDir().mkpath(path);
        } else if (where == "parent is a file") {
            QFile(dir_.filePath("plain")).open(QIODevice::WriteOnly);
            path = dir_.filePath("plain/label.bmp");
        } else if (where == "read-only folder" && !readOnlyFolder.isEmpty()) {
            // Inside the private mount namespace below: the folder is a read-only mount.
            path = readOnlyFolder + "/label.bmp";
            keepsOldFile = true;
        } else if (where == "read-only folder") {
            const QString locked = dir_.filePath("locked");
            QDir().mkpath(locked);
            path = locked + "/label.bmp";
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
            file.close();
            if (geteuid() == 0) {
                // Permissions do not hold for root, a read-only mount does: this row runs again
                // in a mount namespace of its own where the folder is mounted read-only, and
                // whatever it did, the file must be unchanged here.
                const QString output = saveIntoReadOnlyMount(locked);
                QVERIFY2(output.isEmpty(), qPrintable(output));
                QCOMPARE(contents(path), old);
                QCOMPARE(QDir(locked).entryList(QDir::Files), QStringList{"label.bmp"});
                return;
            }
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
            keepsOldFile = true;
        } else if (where == "name too long") {
            path = dir_.filePath(QString(300, u'n') + ".bmp");
        } else if (where == "NUL in the name") {
            path = dir_.filePath(QStringLiteral("cut") + QChar(0) + "here.bmp");
        } else {
            QDir().mkpath(dir_.filePath("full"));
            path = dir_.filePath("full/label.bmp");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
            file.close();
            limit = std::make_unique<FileSizeLimit>(4096);
            keepsOldFile = true;
        }
        answerSaveWith(path);
        save();
        limit.reset();
        QCOMPARE(messages_.size(), 1);
        const QString shownPath = QString(path).replace(QChar(0), QStringLiteral("\\0"));
        QVERIFY2(messages_[0].contains(shownPath), qPrintable(messages_[0]));
        QVERIFY2(messages_[0].contains("理由"), qPrintable(messages_[0]));
        for (const auto& [other, otherCause] : failureCauses) {
            QVERIFY2(
                messages_[0].contains(otherCause) == (otherCause == cause),
                qPrintable(
                    QString("%1 (the words for %2: %3)").arg(messages_[0], other, otherCause)));
        }
        if (keepsOldFile) {
            QCOMPARE(contents(path), old);
            QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{"label.bmp"});
        } else if (where != "read-only folder") {
            // Nothing written under any name, the name cut at the NUL included.
            QCOMPARE(dir_.entryList(QDir::Files | QDir::Hidden),
                     where == "parent is a file" ? QStringList{"plain"} : QStringList{});
        }
        if (readOnlyFolder.isEmpty()) {
            QFile::setPermissions(QFileInfo(path).path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
};

VELMORA_TEST_MAIN(ExportTest)
#include "tst_export.moc"
