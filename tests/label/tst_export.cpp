#include "tests/support/test_files.h"
#include "tests/support/velmora_test.h"

#include "label/form/form1.h"
#include "label/printer/sheet_printer.h"
#include "label/render/label_renderer.h"
#include "platform/base/failure.h"
#include "platform/draw/bitmap.h"
#include "platform/print/module_loader.h"
#include "platform/window/commondialog.h"
#include "platform/window/japanese_catalogue.h"
#include "platform/window/picturebox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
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

// Holds the process's file-size limit low. The signal the system sends at the limit is left
// as the editor set it: the suite would die of it if the editor did not ignore it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

// Each way a save can fail, with words that only its own explanation uses.
const std::pair<QString, QString> failureCauses[] = {
    {"folder missing", "」がありません（"},
    {"path is a folder", "同じ名前のフォルダーがあります"},
    {"parent is a file", "」はフォルダーではありません"},
    {"no permission", "に書き込む権限がありません"},
    {"read-only disk", "読み取り専用のディスク"},
    {"disk full", "ディスクの空き容量が足りない"},
    {"quota", "クォータ"},
    {"file too large", "ファイルの大きさの上限"},
    {"name too long", "名前が長すぎます"},
    {"NUL in the name", "NUL 文字"},
    {"file busy", "ファイルが使用中です"},
    {"character not taken", "使えない文字が名前にあります"},
};

// Set for a row run again in a process of its own: the folder to save into, prepared there.
constexpr const char* childFolderVariable = "VELMORA_TEST_CHILD_FOLDER";

// Runs a row of this suite again in a process of its own, started through the command in
// front (a private mount namespace, say) with the variables added, the folder named in
// childFolderVariable. Returns what went wrong, or nothing; with `killed` the process is to
// die of SIGKILL.
QString runRowInChild(const QString& row, const QString& folder, const QStringList& command,
                      const QStringList& variables, bool killed = false) {
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childFolderVariable, folder);
    // A killed child never removes the folders its rows make; made in here, they go with this.
    const QTemporaryDir childTemp;
    environment.insert(QStringLiteral("TMPDIR"), childTemp.path());
    for (const QString& variable : variables) {
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    }
    run.setProcessEnvironment(environment);
    QStringList arguments = command.mid(1);
    arguments << QCoreApplication::applicationFilePath() << row;
    run.start(command.constFirst(), arguments);
    const bool finished = run.waitForFinished(60000);
    const bool asExpected = killed
                                ? run.exitStatus() == QProcess::CrashExit
                                : run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    if (!finished || !asExpected) {
        return QString("the row %1 in a process of its own %2 (the mount rows need unshare and "
                       "mount from util-linux):\n")
                   .arg(row, killed ? "was not killed" : "failed") +
               QString::fromLocal8Bit(run.readAll()) + run.errorString();
    }
    return {};
}

// The system calls the shim makes fail (tests/support/failing_calls.cpp).
QStringList withFailingCalls(QStringList variables) {
    variables << QStringLiteral("LD_PRELOAD=") + VELMORA_FAILING_CALLS
              << "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0";
    return variables;
}

// The folder as a mount of its own in a private mount namespace (a user namespace makes that
// possible without root); the mount goes with the namespace.
QStringList inPrivateMount(const QString& mount) {
    return {"unshare", "--map-root-user", "--mount", "sh", "-c", mount + R"( && exec "$@")", "sh"};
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

    const platform::JapaneseCatalogue catalogue_; // as the editor installs it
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
            std::make_unique<label::SheetPrinter>(platform::installedPrintModulePath()));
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
        const QString childFolder = qEnvironmentVariable(childFolderVariable);
        const QString row = "failedSaveSaysWhereAndWhyAndKeepsTheOldFile:" + where;
        // The failures that need a mount or a failing system call: the row runs again in a
        // process of its own, and whatever it did, the old file must be unchanged here.
        QStringList command;
        QStringList variables;
        const QString folder = dir_.filePath("target");
        if (where == "read-only disk") {
            command = inPrivateMount(R"(mount --bind -o ro "$VELMORA_TEST_CHILD_FOLDER" )"
                                     R"("$VELMORA_TEST_CHILD_FOLDER")");
        } else if (where == "disk full") {
            // A real full disk: a tmpfs too small for a label.
            command = inPrivateMount(R"(mount -t tmpfs -o size=16k tmpfs )"
                                     R"("$VELMORA_TEST_CHILD_FOLDER")");
        } else if (where == "quota") {
            command = {"env"};
            variables = withFailingCalls({"VELMORA_SHIM_FOLDER=" + folder,
                                          QString("VELMORA_SHIM_WRITE_ERROR=%1").arg(EDQUOT)});
        } else if (where == "file busy") {
            command = {"env"};
            variables = withFailingCalls({"VELMORA_SHIM_FOLDER=" + folder,
                                          QString("VELMORA_SHIM_WRITE_ERROR=%1").arg(EBUSY)});
        } else if (where == "character not taken") {
            command = {"env"};
            variables = withFailingCalls({"VELMORA_SHIM_FOLDER=" + folder,
                                          QString("VELMORA_SHIM_CREATE_ERROR=%1").arg(EILSEQ)});
        } else if (where == "no permission" && geteuid() == 0) {
            // Permissions do not hold for root.
            command = {"env"};
            variables = withFailingCalls({"VELMORA_SHIM_FOLDER=" + folder,
                                          QString("VELMORA_SHIM_CREATE_ERROR=%1").arg(EACCES)});
        }
        if (childFolder.isEmpty() && !command.isEmpty()) {
            QDir().mkpath(folder);
            const QString path = folder + "/label.bmp";
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
            file.close();
            const QString output = runRowInChild(row, folder, command, variables);
            QVERIFY2(output.isEmpty(), qPrintable(output));
            QCOMPARE(contents(path), old);
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"label.bmp"});
            return;
        }
        QString path;
        std::unique_ptr<FileSizeLimit> limit;
        bool keepsOldFile = false;
        if (!childFolder.isEmpty()) {
            path = childFolder + "/label.bmp";
            if (!QFile::exists(path)) { // a fresh mount over the folder hides the old file
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
            }
            keepsOldFile = true;
        } else if (where == "folder missing") {
            path = dir_.filePath("no/such/folder/label.bmp");
        } else if (where == "path is a folder") {
            path = dir_.filePath("a-folder");
            QDir().mkpath(path);
        } else if (where == "parent is a file") {
            QFile(dir_.filePath("plain")).open(QIODevice::WriteOnly);
            path = dir_.filePath("plain/label.bmp");
        } else if (where == "name too long") {
            path = dir_.filePath(QString(300, u'n') + ".bmp");
        } else if (where == "NUL in the name") {
            path = dir_.filePath(QStringLiteral("cut") + QChar(0) + "here.bmp");
        } else {
            const QString locked = dir_.filePath(where == "no permission" ? "locked" : "full");
            QDir().mkpath(locked);
            path = locked + "/label.bmp";
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
            file.close();
            if (where == "no permission") {
                QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
            } else {
                limit = std::make_unique<FileSizeLimit>(4096);
            }
            keepsOldFile = true;
        }
        auto* typed = form_->findChild<QLineEdit*>("Text2");
        typed->setText("入力した文字");
        answerSaveWith(path);
        save();
        limit.reset();
        // The editor is still there with what was typed.
        QCOMPARE(typed->text(), QString("入力した文字"));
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
        } else {
            // Nothing written under any name, the name cut at the NUL included.
            QCOMPARE(dir_.entryList(QDir::Files | QDir::Hidden),
                     where == "parent is a file" ? QStringList{"plain"} : QStringList{});
        }
        if (childFolder.isEmpty()) {
            QFile::setPermissions(QFileInfo(path).path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    // Once the user has confirmed the replace, only a file is replaced: a FIFO, a socket or a
    // device, or a link to one (which the editor follows), is left as it is and the message
    // says what it is.
    void aSpecialFileIsNotReplaced_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("FIFO") << "FIFO"
                              << "保存先はFIFO（名前付きパイプ）で、ファイルではありません";
        QTest::newRow("socket") << "socket"
                                << "保存先はソケットで、ファイルではありません";
        QTest::newRow("link to a FIFO")
            << "link to a FIFO"
            << "保存先はFIFO（名前付きパイプ）へのシンボリックリンクで、ファイルではありません";
        QTest::newRow("link to a device")
            << "link to a device"
            << "保存先はキャラクターデバイスへのシンボリックリンクで、ファイルではありません";
    }
    void aSpecialFileIsNotReplaced() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        const QString path = dir_.filePath("label.bmp");
        const QByteArray node =
            QFile::encodeName(kind.startsWith("link") ? dir_.filePath("node") : path);
        if (kind == "socket") {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, node.constData(), sizeof address.sun_path - 1);
            QVERIFY(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
            ::close(fd);
        } else if (kind == "link to a device") {
            if (::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                QCOMPARE(errno, EPERM);
                QSKIP("only root may make a device node");
            }
        } else {
            QVERIFY(::mkfifo(node.constData(), 0644) == 0);
        }
        if (kind.startsWith("link")) {
            QVERIFY(QFile::link("node", path));
        }
        struct stat before {};
        QVERIFY(::lstat(node.constData(), &before) == 0);
        answerSaveWith(path);
        save();
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_[0].contains("「" + path + "」"), qPrintable(messages_[0]));
        QVERIFY2(messages_[0].contains(said), qPrintable(messages_[0]));
        struct stat after {};
        QVERIFY(::lstat(node.constData(), &after) == 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_rdev, before.st_rdev);
        QCOMPARE(QFileInfo(path).isSymLink(), kind.startsWith("link"));
        QCOMPARE(
            dir_.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .size(),
            kind.startsWith("link") ? 2 : 1);
    }

    // A save cleans its folder of what a killed run left: a scratch file of the writer's form,
    // this user's, unchanged for a minute and held by no one; a fresh one is kept, as a run at
    // work may be writing it.
    void aSaveRemovesTheScratchAKilledRunLeft() {
        const QString stale = dir_.filePath(".velmora-0123456789abcdef.part");
        const QString fresh = dir_.filePath(".velmora-fedcba9876543210.part");
        for (const QString& scratch : {stale, fresh}) {
            QFile file(scratch);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("BM half") == 7);
        }
        const timespec then{std::time(nullptr) - 120, 0};
        const std::array<timespec, 2> times{then, then};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(stale).constData(), times.data(), 0) == 0);
        answerSaveWith(dir_.filePath("label.bmp"));
        save();
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
        QCOMPARE(dir_.entryList(QDir::Files | QDir::Hidden),
                 QStringList({".velmora-fedcba9876543210.part", "label.bmp"}));
    }

    // A save killed while it writes leaves nothing beside the target: the new label has no
    // name until it is whole, and the old file is as it was.
    void killedSaveLeavesNothingBesideTheTarget() {
        const QString childFolder = qEnvironmentVariable(childFolderVariable);
        if (!childFolder.isEmpty()) {
            answerSaveWith(childFolder + "/label.bmp");
            save(); // the shim kills the process at its first write
            QFAIL("the save was not killed");
        }
        const QString folder = dir_.filePath("target");
        QDir().mkpath(folder);
        const QByteArray old = "an older label that must survive";
        QFile file(folder + "/label.bmp");
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        const QString output = runRowInChild(
            "killedSaveLeavesNothingBesideTheTarget", folder, {"env"},
            withFailingCalls({"VELMORA_SHIM_FOLDER=" + folder, "VELMORA_SHIM_ON_WRITE=kill"}),
            true);
        QVERIFY2(output.isEmpty(), qPrintable(output));
        QCOMPARE(contents(folder + "/label.bmp"), old);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"label.bmp"});
    }
};

VELMORA_TEST_MAIN(ExportTest)
#include "tst_export.moc"
