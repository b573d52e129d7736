#include "tests/support/test_files.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using velmora_test::contents;
using velmora_test::writeFile;

struct Run {
    int exitCode = -1;
    QString err;
};

QByteArray local(const QString& path) {
    return QFile::encodeName(path);
}

// With `variables`, under the shim that stops or fails system calls as they say.
Run velmoraLabel(const QStringList& arguments, const QString& folder,
                 const QStringList& variables = {}) {
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    if (variables.isEmpty()) {
        process.start(QStringLiteral(VELMORA_LABEL_PROGRAM), arguments);
    } else {
        process.start("env", QStringList{QStringLiteral("LD_PRELOAD=") + VELMORA_FAILING_CALLS,
                                         "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"} +
                                 variables + QStringList{VELMORA_LABEL_PROGRAM} + arguments);
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(120'000)) {
        qFatal("velmora-label did not finish: %s", qPrintable(process.errorString()));
    }
    const bool killed = process.exitStatus() == QProcess::CrashExit;
    return {killed ? -1 : process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

bool isScratch(const QString& name) {
    static const QRegularExpression form(QStringLiteral("^\\.velmora-[0-9a-f]{16}\\.part$"));
    return form.match(name).hasMatch();
}

// As if the file had last been changed that many seconds ago.
void age(const QString& path, int seconds) {
    const timespec then{std::time(nullptr) - seconds, 0};
    const std::array<timespec, 2> times{then, then};
    QVERIFY(::utimensat(AT_FDCWD, local(path).constData(), times.data(), AT_SYMLINK_NOFOLLOW) == 0);
}

// The node itself, not what a link leads to: what must stay as it was.
struct Node {
    mode_t mode = 0;
    ino_t inode = 0;
    dev_t device = 0;
    bool operator==(const Node&) const = default;
};

Node nodeAt(const QString& path) {
    struct stat status {};
    if (::lstat(local(path).constData(), &status) != 0) {
        return {};
    }
    return {status.st_mode, status.st_ino, status.st_rdev};
}

// Makes the node `kind` at the path; false when this user may not (a device, unless root).
bool make(const QString& kind, const QString& path) {
    const QByteArray name = local(path);
    if (kind == "FIFO" || kind == "link to a FIFO") {
        const QByteArray fifo = kind == "FIFO" ? name : name + ".fifo";
        if (::mkfifo(fifo.constData(), 0644) != 0) {
            qFatal("mkfifo: %s", std::strerror(errno));
        }
        return kind == "FIFO" || ::symlink(fifo.constData(), name.constData()) == 0;
    }
    if (kind == "socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        const bool bound =
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    if (kind == "link to standard output") {
        return ::symlink("/proc/self/fd/1", name.constData()) == 0;
    }
    // The null device's and the first loop device's numbers: never opened, only named.
    const bool character = kind == "character device";
    return ::mknod(name.constData(), (character ? S_IFCHR : S_IFBLK) | 0666,
                   character ? makedev(1, 3) : makedev(7, 0)) == 0;
}

QStringList entries(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                               QDir::NoDotAndDotDot | QDir::System);
    names.sort();
    return names;
}

} // namespace

class OutputNodesTest : public QObject {
    Q_OBJECT

private slots:
    // Only a file is replaced, or a link to one: a FIFO, a socket or a device, or a link to one
    // (standard output's among them), is left as it is, with or without --force, by a label,
    // a batch under --out-dir and a sheet, and the message says what it is and, for what a
    // shell can write into, how to write into it.
    void aSpecialFileIsNeverReplaced_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("named");
        QTest::newRow("FIFO") << "FIFO"
                              << "is a FIFO (named pipe), not a file";
        QTest::newRow("socket") << "socket"
                                << "is a socket, not a file";
        QTest::newRow("link to a FIFO")
            << "link to a FIFO"
            << "is a symbolic link to a FIFO (named pipe), not to a file";
        // The program's own standard output is a pipe from this test.
        QTest::newRow("link to standard output")
            << "link to standard output"
            << "is a symbolic link to a FIFO (named pipe), not to a file";
        QTest::newRow("character device") << "character device"
                                          << "is a character device, not a file";
        QTest::newRow("block device") << "block device"
                                      << "is a block device, not a file";
    }
    void aSpecialFileIsNeverReplaced() {
        QFETCH(QString, kind);
        QFETCH(QString, named);
        const QTemporaryDir dir;
        const QString node = dir.filePath("node");
        if (!make(kind, node)) {
            QCOMPARE(errno, EPERM);
            QSKIP("only root may make a device node");
        }
        const Node before = nodeAt(node);
        const QStringList there = entries(dir.path());
        writeFile(dir.filePath("rows.csv"), "output,line1\nnode,A\nplain.bmp,B\n");
        const QList<QStringList> runs = {
            {"--number", "1", "-o", "node", "--force"},
            {"--number", "1", "-o", "node"},
            {"--batch", "rows.csv", "--out-dir", ".", "--force"},
            {"--batch", "rows.csv", "--sheet", "A4", "-o", "node", "--force"},
            {"--batch", "rows.csv", "--sheet", "A4", "-o", "node"},
        };
        for (const QStringList& arguments : runs) {
            const Run run = velmoraLabel(arguments, dir.path());
            const QString said = arguments.join(' ') + ": " + run.err;
            QVERIFY2(run.exitCode == 1, qPrintable(said));
            QVERIFY2(run.err.contains("could not save '" + node + "'"), qPrintable(said));
            QVERIFY2(run.err.contains(named), qPrintable(said));
            QVERIFY2(!run.err.contains("--force"), qPrintable(said));
            QVERIFY2(run.err.contains("give -o - and redirect the standard output to it: -o - > " +
                                      node) == (kind != "socket"),
                     qPrintable(said));
            QVERIFY2(nodeAt(node) == before, qPrintable(said));
        }
        // The batch's other row was written; nothing else was left.
        QCOMPARE(entries(dir.path()), QStringList(there + QStringList{"plain.bmp", "rows.csv"}));
    }

    // A run killed in the instant between naming the finished label and renaming it over the
    // old file leaves the old file as it was and one scratch file beside it, which the next
    // run into that folder removes once it has been left unchanged for a minute; a younger
    // one, another user's and a name not of the writer's form are left alone. With unnamed
    // files and without them (the shim refuses them, as on FAT or NFS).
    void aKilledReplaceLeavesOneScratchFileTheNextRunRemoves_data() {
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("unnamed files") << true;
        QTest::newRow("named scratch files") << false;
    }
    void aKilledReplaceLeavesOneScratchFileTheNextRunRemoves() {
        QFETCH(bool, unnamed);
        const QTemporaryDir dir;
        const QByteArray old = "an older label that must survive";
        writeFile(dir.filePath("label.bmp"), old);
        QStringList shim{"VELMORA_SHIM_FOLDER=" + dir.path(), "VELMORA_SHIM_ON_RENAME=kill"};
        if (!unnamed) {
            shim << "VELMORA_SHIM_NO_TMPFILE=1";
        }
        const Run killed =
            velmoraLabel({"--number", "1", "-o", "label.bmp", "--force"}, dir.path(), shim);
        QVERIFY2(killed.exitCode == -1, qPrintable(killed.err));
        QCOMPARE(contents(dir.filePath("label.bmp")), old);
        const QStringList left = entries(dir.path());
        QCOMPARE(left.size(), 2);
        QVERIFY2(isScratch(left.front()) && left.back() == "label.bmp", qPrintable(left.join(' ')));
        const QString& scratch = left.front();
        QVERIFY(contents(dir.filePath(scratch)).startsWith("BM")); // the new label, whole

        // Others that look alike, left unchanged as long.
        const QString otherForm = ".velmora-0123.part";
        writeFile(dir.filePath(otherForm), "not the writer's");
        age(dir.filePath(otherForm), 3600);
        const QString otherUser = ".velmora-00000000000000aa.part";
        const bool asRoot = ::geteuid() == 0;
        if (asRoot) {
            writeFile(dir.filePath(otherUser), "another user's");
            QVERIFY(::chown(local(dir.filePath(otherUser)).constData(), 65534, 65534) == 0);
            age(dir.filePath(otherUser), 3600);
        }
        const QStringList others =
            asRoot ? QStringList{otherForm, otherUser} : QStringList{otherForm};

        // Too fresh to be taken for a killed run's: it could be one being written.
        Run next = velmoraLabel({"--number", "2", "-o", "next.bmp"}, dir.path());
        QVERIFY2(next.exitCode == 0, qPrintable(next.err));
        QVERIFY(QFile::exists(dir.filePath(scratch)));

        age(dir.filePath(scratch), 61);
        next = velmoraLabel({"--number", "3", "-o", "label.bmp", "--force"}, dir.path());
        QVERIFY2(next.exitCode == 0, qPrintable(next.err));
        QStringList expected = QStringList{"label.bmp", "next.bmp"} + others;
        expected.sort();
        QCOMPARE(entries(dir.path()), expected);
        QVERIFY(contents(dir.filePath("label.bmp")) != old);
    }

    // The scratch file of a run that is still at work, however long unchanged, is locked by
    // it and kept: the run then puts it under its name.
    void aRunningReplacesScratchFileIsNotTaken() {
        const QTemporaryDir dir;
        writeFile(dir.filePath("label.bmp"), "old");
        const QString release = dir.filePath("../release-" + QFileInfo(dir.path()).fileName());
        QProcess held;
        held.setWorkingDirectory(dir.path());
        held.start("env", {QStringLiteral("LD_PRELOAD=") + VELMORA_FAILING_CALLS,
                           "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0",
                           "VELMORA_SHIM_FOLDER=" + dir.path(), "VELMORA_SHIM_ON_RENAME=wait",
                           "VELMORA_SHIM_RELEASE=" + release, VELMORA_LABEL_PROGRAM, "--number",
                           "1", "-o", "label.bmp", "--force"});
        QVERIFY(held.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(release + ".held"), 60'000);
        const QStringList scratch = entries(dir.path()).filter(QRegularExpression("^\\.velmora-"));
        QCOMPARE(scratch.size(), 1);
        age(dir.filePath(scratch.front()), 3600);

        const Run other = velmoraLabel({"--number", "2", "-o", "other.bmp"}, dir.path());
        QVERIFY2(other.exitCode == 0, qPrintable(other.err));
        QVERIFY(QFile::exists(dir.filePath(scratch.front())));
        writeFile(release, "");
        QVERIFY(held.waitForFinished(60'000));
        QCOMPARE(held.exitCode(), 0);
        QCOMPARE(entries(dir.path()), QStringList({"label.bmp", "other.bmp"}));
        QVERIFY(contents(dir.filePath("label.bmp")).startsWith("BM"));
        QFile::remove(release);
        QFile::remove(release + ".held");
    }

    // A link to a file is still replaced by the file, as before: the check is made on what it
    // leads to, not on the link.
    void aLinkToAFileIsStillReplaced() {
        const QTemporaryDir dir;
        writeFile(dir.filePath("old.bmp"), "old");
        QVERIFY(QFile::link("old.bmp", dir.filePath("label.bmp")));
        const Run run = velmoraLabel({"--number", "1", "-o", "label.bmp", "--force"}, dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(!QFileInfo(dir.filePath("label.bmp")).isSymLink());
        QVERIFY(contents(dir.filePath("label.bmp")).startsWith("BM"));
        QCOMPARE(contents(dir.filePath("old.bmp")), QByteArray("old"));
    }
};

QTEST_GUILESS_MAIN(OutputNodesTest)
#include "tst_output_nodes.moc"
