#include "tests/support/test_files.h"

#include "platform/base/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using velmora_test::contents;

// Run once as it is and once with the shim refusing O_TMPFILE, as FAT or NFS would.
bool namedScratch() {
    return qEnvironmentVariableIsSet("VELMORA_SHIM_NO_TMPFILE");
}

QStringList entries(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

class Folder {
public:
    explicit Folder(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
    ~Folder() { ::close(fd_); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

} // namespace

class AtomicFileTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void init() {
        for (const QString& name : entries(dir_.path())) {
            QDir(dir_.filePath(name)).removeRecursively();
            QFile::remove(dir_.filePath(name));
        }
    }

    // A stream written in parts, by the file's own calls and through its descriptor, has no
    // name until it is committed; with unnamed files it has none at all meanwhile.
    void aStreamAppearsWholeUnderItsName() {
        const Folder folder(dir_.path());
        platform::AtomicFile file(folder.fd(), "sheet.pdf", platform::Existing::Keep);
        QCOMPARE(file.error(), 0);
        QCOMPARE(file.write("%PDF-1.7\n"), 0);
        {
            // As a QIODevice writer such as QPdfWriter would use it.
            QFile device;
            QVERIFY(
                device.open(file.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle));
            QCOMPARE(device.write("page\n"), qint64{5});
        }
        QCOMPARE(file.write("%%EOF\n"), 0);
        const QStringList meanwhile = entries(dir_.path());
        if (namedScratch()) {
            QCOMPARE(meanwhile.size(), 1);
            QVERIFY2(QRegularExpression("^\\.velmora-[0-9a-f]{16}\\.part$")
                         .match(meanwhile[0])
                         .hasMatch(),
                     qPrintable(meanwhile[0]));
        } else {
            QCOMPARE(meanwhile, QStringList{});
        }
        QCOMPARE(file.commit(platform::Flush::Now), 0);
        QCOMPARE(contents(dir_.filePath("sheet.pdf")), QByteArray("%PDF-1.7\npage\n%%EOF\n"));
        QCOMPARE(entries(dir_.path()), QStringList{"sheet.pdf"});
    }

    // Abandoned, or dropped without a commit, it leaves nothing, and the file it was to
    // replace is as it was.
    void anAbandonedFileLeavesNothing() {
        put(dir_.filePath("label.bmp"), "old");
        const Folder folder(dir_.path());
        {
            platform::AtomicFile file(folder.fd(), "label.bmp", platform::Existing::Replace);
            QCOMPARE(file.write("half a label"), 0);
            file.abandon();
            QVERIFY(file.commit(platform::Flush::Now) != 0);
        }
        {
            platform::AtomicFile file(folder.fd(), "label.bmp", platform::Existing::Replace);
            QCOMPARE(file.write("half a label"), 0);
        }
        QCOMPARE(contents(dir_.filePath("label.bmp")), QByteArray("old"));
        QCOMPARE(entries(dir_.path()), QStringList{"label.bmp"});
    }

    // Without replacing, a file that appears while the new one is written is kept.
    void aFileThatAppearsMeanwhileIsKept() {
        const Folder folder(dir_.path());
        platform::AtomicFile file(folder.fd(), "label.bmp", platform::Existing::Keep);
        QCOMPARE(file.write("ours"), 0);
        put(dir_.filePath("label.bmp"), "theirs");
        QCOMPARE(file.commit(platform::Flush::Batched), EEXIST);
        QCOMPARE(contents(dir_.filePath("label.bmp")), QByteArray("theirs"));
        QCOMPARE(entries(dir_.path()), QStringList{"label.bmp"});
        QCOMPARE(platform::writeAtomically(QFile::encodeName(dir_.filePath("label.bmp")), "again",
                                           platform::Existing::Keep, platform::Flush::Now),
                 EEXIST);
    }

    // Without replacing, a name that is taken is found out when the file is linked under it,
    // and a folder there is told apart from a file.
    void aTakenNameIsKeptAndSaysWhatHasIt_data() {
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("a file") << false;
        QTest::newRow("a folder") << true;
    }
    void aTakenNameIsKeptAndSaysWhatHasIt() {
        QFETCH(bool, folderThere);
        const QString path = dir_.filePath("label.bmp");
        if (folderThere) {
            QVERIFY(QDir(dir_.path()).mkdir("label.bmp"));
        } else {
            put(path, "theirs");
        }
        QCOMPARE(platform::writeAtomically(QFile::encodeName(path), "ours",
                                           platform::Existing::Keep, platform::Flush::Batched),
                 folderThere ? EISDIR : EEXIST);
        QCOMPARE(entries(dir_.path()), QStringList{"label.bmp"});
        QCOMPARE(QFileInfo(path).isDir(), folderThere);
        if (!folderThere) {
            QCOMPARE(contents(path), QByteArray("theirs"));
        }
    }

    // A replaced file keeps its permissions.
    void aReplacedFileKeepsItsPermissions() {
        const QString path = dir_.filePath("label.bmp");
        put(path, "old");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        QCOMPARE(platform::writeAtomically(QFile::encodeName(path), "new",
                                           platform::Existing::Replace, platform::Flush::Now),
                 0);
        struct stat status {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
        QCOMPARE(status.st_mode & 07777, mode_t{0640});
        QCOMPARE(contents(path), QByteArray("new"));
    }

    // Only a file is replaced: a FIFO, a socket or a device, or a link to one, is left as it
    // is, replacing or not, and the answer says what it is.
    void aSpecialFileIsNeitherReplacedNorWrittenInto_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("link");
        for (const bool link : {false, true}) {
            const char* through = link ? " through a link" : "";
            QTest::addRow("FIFO%s", through) << int{S_IFIFO} << link;
            QTest::addRow("socket%s", through) << int{S_IFSOCK} << link;
            QTest::addRow("character device%s", through) << int{S_IFCHR} << link;
        }
    }
    void aSpecialFileIsNeitherReplacedNorWrittenInto() {
        QFETCH(int, type);
        QFETCH(bool, link);
        const QByteArray node = QFile::encodeName(dir_.filePath(link ? "node" : "label.bmp"));
        if (type == S_IFSOCK) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, node.constData(), sizeof address.sun_path - 1);
            QVERIFY(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
            ::close(fd);
        } else if (::mknod(node.constData(), static_cast<mode_t>(type) | 0666, makedev(1, 3)) !=
                   0) {
            QCOMPARE(errno, EPERM);
            QSKIP("only root may make a device node");
        }
        if (link) {
            QVERIFY(QFile::link("node", dir_.filePath("label.bmp")));
        }
        struct stat before {};
        QVERIFY(::lstat(node.constData(), &before) == 0);
        const QStringList there = entries(dir_.path());
        const int refused = platform::notAFileError({static_cast<mode_t>(type), link});
        QVERIFY(platform::notAFile(refused).has_value());
        QCOMPARE(platform::notAFile(refused)->type, static_cast<mode_t>(type));
        QCOMPARE(platform::notAFile(refused)->link, link);
        for (const platform::Existing existing :
             {platform::Existing::Replace, platform::Existing::Keep}) {
            QCOMPARE(platform::writeAtomically(QFile::encodeName(dir_.filePath("label.bmp")),
                                               "label", existing, platform::Flush::Now),
                     refused);
            struct stat after {};
            QVERIFY(::lstat(node.constData(), &after) == 0);
            QCOMPARE(after.st_mode, before.st_mode);
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_rdev, before.st_rdev);
            QCOMPARE(entries(dir_.path()), there);
        }
    }

    // Whichever scratch file it is written through, a new file has the mode the umask leaves
    // of 0666, and a replaced one keeps its own whatever the umask, as if written in place.
    void modesAreThoseOfAFileWrittenInPlace_data() {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("before"); // -1: no file there
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("after");
        QTest::newRow("new, umask 022") << 022 << -1 << false << 0644;
        QTest::newRow("new, umask 002") << 002 << -1 << false << 0664;
        QTest::newRow("new, umask 027") << 027 << -1 << false << 0640;
        QTest::newRow("new, allowed to replace") << 002 << -1 << true << 0664;
        QTest::newRow("replaced 0666 under umask 077") << 077 << 0666 << true << 0666;
        QTest::newRow("replaced 0604 under umask 022") << 022 << 0604 << true << 0604;
        QTest::newRow("replaced 0755 under umask 022") << 022 << 0755 << true << 0755;
        QTest::newRow("replaced 0620 under umask 000") << 000 << 0620 << true << 0620;
    }
    void modesAreThoseOfAFileWrittenInPlace() {
        QFETCH(const int, umask);
        QFETCH(const int, before);
        QFETCH(const bool, replace);
        QFETCH(const int, after);
        const QByteArray path = QFile::encodeName(dir_.filePath("label.bmp"));
        if (before >= 0) {
            put(dir_.filePath("label.bmp"), "old");
            QVERIFY(::chmod(path.constData(), static_cast<mode_t>(before)) == 0);
        }
        const mode_t was = ::umask(static_cast<mode_t>(umask));
        const int error = platform::writeAtomically(
            path, "new", replace ? platform::Existing::Replace : platform::Existing::Keep,
            platform::Flush::Now);
        ::umask(was);
        QCOMPARE(error, 0);
        struct stat status {};
        QVERIFY(::stat(path.constData(), &status) == 0);
        QCOMPARE(QString::number(status.st_mode & 07777, 8), QString::number(after, 8));
        QCOMPARE(contents(dir_.filePath("label.bmp")), QByteArray("new"));
        QCOMPARE(entries(dir_.path()), QStringList{"label.bmp"});
    }

    // Every step is taken from the folder's descriptor: a folder moved away and replaced by a
    // link while the file is written still gets it, and the link's target does not.
    void theFileGoesWhereTheFolderIsNotWhereItsPathLeads() {
        QVERIFY(QDir(dir_.path()).mkpath("out/sub"));
        QVERIFY(QDir(dir_.path()).mkpath("elsewhere"));
        const Folder folder(dir_.filePath("out/sub"));
        platform::AtomicFile file(folder.fd(), "label.bmp", platform::Existing::Keep);
        QCOMPARE(file.write("label"), 0);
        QVERIFY(QDir(dir_.path()).rename("out/sub", "out/moved"));
        QVERIFY(QFile::link(dir_.filePath("elsewhere"), dir_.filePath("out/sub")));
        QCOMPARE(file.commit(platform::Flush::Now), 0);
        QCOMPARE(contents(dir_.filePath("out/moved/label.bmp")), QByteArray("label"));
        QCOMPARE(entries(dir_.filePath("elsewhere")), QStringList{});
    }
};

QTEST_APPLESS_MAIN(AtomicFileTest)
#include "tst_atomic_file.moc"
