#include "tests/support/label_program.h"

#include "platform/base/save_reason.h"
#include "platform/window/japanese_catalogue.h"

using namespace velmora_test::program;

class OutputsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    QDir dir_;

private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        dir_ = QDir(folder_->path());
    }
    void cleanup() { folder_.reset(); }

    // What the batch keeps of the rows already written is a filter; a hit there is confirmed on
    // disk, so a file that was there before the batch, or one that failed, is no duplicate.
    void outputsAreKnownByFolderAndName() {
        QVERIFY(dir_.mkdir("real"));
        QVERIFY(QFile::link("real", dir_.filePath("alias")));
        writeFile(dir_.filePath("real/before.bmp"), "there before the batch");
        label::batch::ClaimedFiles files;
        const auto claimed = [&](const QString& name, qint64 line) {
            return files.claim(QDir::cleanPath(dir_.filePath(name)), line);
        };
        label::batch::ClaimedFiles::Claim first = claimed("real/a.bmp", 2);
        QVERIFY(!first.duplicate);
        const label::batch::ClaimedFiles::Claim drawing = claimed("alias/./a.bmp", 3);
        QVERIFY(drawing.duplicate);
        QCOMPARE(drawing.earlierOn, std::optional<qint64>(2));
        writeFile(dir_.filePath("real/a.bmp"), "written by the batch");
        files.release(first.key);
        const label::batch::ClaimedFiles::Claim written = claimed("alias/a.bmp", 4);
        QVERIFY(written.duplicate);
        QCOMPARE(written.earlierOn, std::nullopt);
        QVERIFY(!claimed("real/before.bmp", 5).duplicate);
        const label::batch::ClaimedFiles::Claim failed = claimed("real/failed.bmp", 6);
        files.release(failed.key);
        QVERIFY(!claimed("alias/failed.bmp", 7).duplicate);
        for (int i = 0; i < 100'000; ++i) {
            const auto claim = claimed(QStringLiteral("real/%1.bmp").arg(i), i + 8);
            QVERIFY2(!claim.duplicate, qPrintable(QString::number(i)));
            files.release(claim.key);
        }
    }

    // The filter grows in slices as the batch goes on; a row naming a file written tens of
    // thousands of rows before is still found. Names alike in different folders, one there and
    // one not made yet, are different files.
    void outputsAreKnownAfterManyRowsAndByTheirFolder() {
        QVERIFY(dir_.mkdir("real"));
        label::batch::ClaimedFiles files;
        const auto claimed = [&](const QString& name, qint64 line) {
            return files.claim(QDir::cleanPath(dir_.filePath(name)), line);
        };
        constexpr int rows = 40'000;
        for (int i = 0; i < rows; ++i) {
            const auto claim = claimed(QStringLiteral("real/%1.bmp").arg(i), i + 2);
            QVERIFY2(!claim.duplicate, qPrintable(QString::number(i)));
            files.release(claim.key);
        }
        for (const int i : {0, 16'383, 16'384, 30'000, rows - 1}) {
            const QString name = QStringLiteral("real/%1.bmp").arg(i);
            writeFile(dir_.filePath(name), "written by the batch");
            QVERIFY2(claimed(name, rows + 2).duplicate, qPrintable(name));
        }

        const label::batch::ClaimedFiles::Claim there = claimed("real/same.bmp", 2);
        const label::batch::ClaimedFiles::Claim notMade = claimed("made/same.bmp", 3);
        const label::batch::ClaimedFiles::Claim again = claimed("real/same.bmp", 4);
        const label::batch::ClaimedFiles::Claim notMadeAgain = claimed("made/same.bmp", 5);
        QVERIFY(!there.duplicate);
        QVERIFY(!notMade.duplicate);
        QVERIFY(there.key != notMade.key);
        QCOMPARE(again.earlierOn, std::optional<qint64>(2));
        QCOMPARE(notMadeAgain.earlierOn, std::optional<qint64>(3));
    }

    // Each way a save can fail has its own explanation, in words no other cause shares (the
    // system's own words, "Reason: ...", prove nothing of it). The disk is really full, really
    // read-only, the file really over the size limit; a quota, an input/output error, a busy
    // file, a character the filesystem refuses and, for the superuser, missing rights come from
    // a shim.
    void saveFailuresAreExplained_data() {
        QTest::addColumn<QString>("cause");
        for (const auto& [cause, words] : saveFailureWords) {
            QTest::newRow(qPrintable(cause)) << cause;
        }
    }
    void saveFailuresAreExplained() {
        QFETCH(QString, cause);
        const QString folder = dir_.filePath("target");
        QVERIFY(dir_.mkdir("target"));
        const QByteArray old = "an older label that must survive";
        writeFile(folder + "/label.bmp", old);
        QString output = folder + "/label.bmp";
        const auto shim = [&folder](const QString& variable, int error) {
            return QStringList{"env", QStringLiteral("LD_PRELOAD=") + VELMORA_FAILING_CALLS,
                               "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0",
                               "VELMORA_SHIM_FOLDER=" + folder,
                               QString("%1=%2").arg(variable).arg(error)};
        };
        // The folder as a mount of its own in private mount and user namespaces.
        const auto mounted = [&folder](const QString& mount) {
            return QStringList{"unshare", "--map-root-user",          "--mount", "sh",
                               "-c",      mount + R"( && exec "$@")", folder};
        };
        QStringList prefix;
        if (cause == "disk full") {
            prefix = mounted(R"(mount -t tmpfs -o size=16k tmpfs "$0")");
        } else if (cause == "read-only disk") {
            prefix = mounted(R"(mount --bind -o ro "$0" "$0")");
        } else if (cause == "quota") {
            prefix = shim("VELMORA_SHIM_WRITE_ERROR", EDQUOT);
        } else if (cause == "input/output error") {
            prefix = shim("VELMORA_SHIM_WRITE_ERROR", EIO);
        } else if (cause == "file busy") {
            prefix = shim("VELMORA_SHIM_WRITE_ERROR", EBUSY);
        } else if (cause == "character not taken") {
            prefix = shim("VELMORA_SHIM_CREATE_ERROR", EILSEQ); // as a FAT filesystem answers
        } else if (cause == "file too large") {
            prefix = QStringList{"prlimit", "--fsize=1000", "--"};
        } else if (cause == "no permission" && ::geteuid() == 0) {
            prefix = shim("VELMORA_SHIM_CREATE_ERROR", EACCES); // rights do not bind root
        } else if (cause == "no permission") {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        } else if (cause == "name too long") {
            output = folder + "/" + QString(300, u'n') + ".bmp";
        } else if (cause == "path is a folder") {
            output = folder;
        }
        const Run run =
            runProgram({"--number", "7", "-o", output, "--force"}, dir_.path(), {prefix});
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(run.exitCode == 1, qPrintable(run.err));
        QVERIFY2(run.err.contains("could not save"), qPrintable(run.err));
        for (const auto& [other, words] : saveFailureWords) {
            QVERIFY2(run.err.contains(words) == (other == cause),
                     qPrintable(QString("%1 (the words for %2: %3)").arg(run.err, other, words)));
        }
        QCOMPARE(contents(folder + "/label.bmp"), old);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"label.bmp"});
    }

    // A cause of a failed save reads the same in the window and on the terminal: the
    // renderer's Japanese explanation is the window's reason without the system's words, which
    // the renderer gives on a line of their own. Among the causes, those only one of the two
    // once knew; a FIFO, for which each gives its own advice after the same words.
    void aFailedSaveReadsAsInTheWindow_data() {
        QTest::addColumn<QString>("variable"); // of the shim, or none for a FIFO
        QTest::addColumn<int>("error");
        QTest::newRow("busy") << "VELMORA_SHIM_WRITE_ERROR" << EBUSY;
        QTest::newRow("text file busy") << "VELMORA_SHIM_WRITE_ERROR" << ETXTBSY;
        QTest::newRow("illegal byte sequence") << "VELMORA_SHIM_CREATE_ERROR" << EILSEQ;
        QTest::newRow("invalid argument") << "VELMORA_SHIM_CREATE_ERROR" << EINVAL;
        QTest::newRow("disk full") << "VELMORA_SHIM_WRITE_ERROR" << ENOSPC;
        QTest::newRow("no permission") << "VELMORA_SHIM_CREATE_ERROR" << EACCES;
        QTest::newRow("FIFO") << QString() << platform::notAFileError({S_IFIFO, false});
    }
    void aFailedSaveReadsAsInTheWindow() {
        QFETCH(QString, variable);
        QFETCH(int, error);
        const QString folder = dir_.filePath("target");
        QVERIFY(dir_.mkdir("target"));
        const QString output = folder + "/label.bmp";
        QStringList prefix;
        if (variable.isEmpty()) {
            QVERIFY(::mkfifo(QFile::encodeName(output).constData(), 0644) == 0);
        } else {
            prefix = {"env", QStringLiteral("LD_PRELOAD=") + VELMORA_FAILING_CALLS,
                      "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0",
                      "VELMORA_SHIM_FOLDER=" + folder, QString("%1=%2").arg(variable).arg(error)};
        }
        const Run run = runProgram({"--number", "7", "-o", output, "--force"}, dir_.path(),
                                   {.prefix = prefix, .lang = QStringLiteral("ja_JP.UTF-8")});
        QVERIFY2(run.exitCode == 1, qPrintable(run.err));
        // As the editor's window says it.
        const platform::JapaneseCatalogue catalogue;
        QString window = platform::saveFailureReason(error, folder);
        if (variable.isEmpty()) {
            window.truncate(window.lastIndexOf(u'。', -2) + 1); // its advice, not the renderer's
        } else {
            const QString bracketed =
                QStringLiteral("（%1）").arg(QString::fromLocal8Bit(std::strerror(error)));
            QVERIFY2(window.contains(bracketed), qPrintable(window));
            window.remove(bracketed);
        }
        QVERIFY2(run.err.contains(window), qPrintable(run.err + "\n" + window));
    }

    // -o is the user's own path, from the current folder in every mode, into a folder that
    // must be there unless --parents is given; a CSV row's output is below --out-dir, whose
    // sub-folders are made. A name ending in a slash names a folder, and a count in UTF-16
    // units says so in words.
    void outputNamesFollowOneRule_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("csv"); // labels.csv, when not empty
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");        // on standard error, when not empty
        QTest::addColumn<QStringList>("present"); // and nothing else besides labels.csv
        QTest::newRow("emoji counted as two")
            << QStringList{"--number", "😀😀", "-o", "x.bmp"} << QByteArray() << 2
            << "an emoji and other characters beyond the basic set count as two, and it has 2"
            << QStringList{};
        QTest::newRow("-o ending in a slash")
            << QStringList{"-o", "a/"} << QByteArray() << 2 << "'a/' ends in '/'" << QStringList{};
        QTest::newRow("row ending in a slash")
            << QStringList{"--batch", "labels.csv"} << QByteArray("output\na/\nb.bmp\n") << 1
            << "labels.csv:2: the output name 'a/' ends in '/'" << QStringList{"b.bmp"};
        QTest::newRow("-o into a missing folder") << QStringList{"-o", "oz/x.bmp"} << QByteArray()
                                                  << 1 << "/oz' does not exist" << QStringList{};
        QTest::newRow("-o into a missing folder with --parents")
            << QStringList{"-o", "oz/deep/x.bmp", "--parents"} << QByteArray() << 0 << QString()
            << QStringList{"oz", "oz/deep", "oz/deep/x.bmp"};
        QTest::newRow("-o from the current folder despite --out-dir")
            << QStringList{"--out-dir", "d", "-o", "y.bmp"} << QByteArray() << 0 << QString()
            << QStringList{"d", "y.bmp"};
        QTest::newRow("sheet into a missing folder")
            << QStringList{"--sheet", "A4", "-o", "oz/x.pdf"} << QByteArray() << 1
            << "/oz' does not exist" << QStringList{};
        QTest::newRow("sheet from the current folder despite --out-dir")
            << QStringList{"--sheet", "A4", "--out-dir", "d", "-o", "oz/x.pdf", "-p"}
            << QByteArray() << 0 << QString() << QStringList{"d", "oz", "oz/x.pdf"};
        // labels.csv stands for a file where a folder is asked for.
        QTest::newRow("-o below a file")
            << QStringList{"-o", "labels.csv/x.bmp"} << QByteArray("output\n") << 1
            << "labels.csv' is a file, not a folder" << QStringList{};
        QTest::newRow("-o below a file with --parents")
            << QStringList{"-o", "labels.csv/deep/x.bmp", "-p"} << QByteArray("output\n") << 1
            << "could not create the folder '" << QStringList{};
        QTest::newRow("a row below a file")
            << QStringList{"--batch", "labels.csv", "--out-dir", "."}
            << QByteArray("output\nlabels.csv/x.bmp\nb.bmp\n") << 1
            << "labels.csv:2: could not open or create the folder '" << QStringList{"b.bmp"};
        QTest::newRow("rows below --out-dir, folders made")
            << QStringList{"--batch", "labels.csv", "--out-dir", "d"}
            << QByteArray("output\nsub/deep/r.bmp\n") << 0 << QString()
            << QStringList{"d", "d/sub", "d/sub/deep", "d/sub/deep/r.bmp"};
    }
    void outputNamesFollowOneRule() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, csv);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(QStringList, present);
        if (!csv.isEmpty()) {
            writeFile(dir_.filePath("labels.csv"), csv);
        }
        const Run run = runProgram(arguments, dir_.path());
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        QStringList found;
        QDirIterator all(dir_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
        while (all.hasNext()) {
            const QString name = dir_.relativeFilePath(all.next());
            if (name != u"labels.csv") {
                found << name;
            }
        }
        found.sort();
        QCOMPARE(found, present);
    }

    // A batch's files become durable once per filesystem at the end, one label's file with its
    // folder; a folder that cannot be reached is reported by name instead of counted as safe.
    void foldersAreSyncedOrNamed_data() {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("unsynced");
        QTest::addColumn<bool>("folderOnly");
        for (const bool folderOnly : {false, true}) {
            const char* scope = folderOnly ? "folder" : "filesystem";
            QTest::addRow("%s: one folder", scope)
                << QStringList{"a"} << QStringList{} << folderOnly;
            QTest::addRow("%s: folders on one filesystem", scope)
                << QStringList{"a", "b", "a/c"} << QStringList{} << folderOnly;
            QTest::addRow("%s: vanished folder", scope)
                << QStringList{"a", "gone"} << QStringList{"gone"} << folderOnly;
        }
    }
    void foldersAreSyncedOrNamed() {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, unsynced);
        QFETCH(bool, folderOnly);
        std::vector<QString> paths;
        for (const QString& folder : folders) {
            paths.push_back(dir_.filePath(folder));
            if (!unsynced.contains(folder)) {
                QVERIFY(dir_.mkpath(folder));
            }
        }
        label::batch::FolderSync sync(paths, folderOnly
                                                 ? label::batch::FolderSync::Scope::Folder
                                                 : label::batch::FolderSync::Scope::Filesystem);
        for (const QString& path : paths) {
            if (QFileInfo::exists(path)) {
                label::batch::writeAtomically("label", path + "/x.bmp", false,
                                              folderOnly ? label::batch::Flush::Now
                                                         : label::batch::Flush::Batched);
            }
        }
        const std::vector<QString> problems = sync.finish();
        QCOMPARE(problems.size(), static_cast<std::size_t>(unsynced.size()));
        for (std::size_t i = 0; i < problems.size(); ++i) {
            QVERIFY2(problems[i].contains(dir_.filePath(unsynced[static_cast<qsizetype>(i)])),
                     qPrintable(problems[i]));
        }
    }

    // Sub-folders are made as needed below --out-dir; a CSV cannot write outside it unless
    // the user allows it.
    void outputsStayBelowTheOutputFolder_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("allowOutside");
        QTest::addColumn<QString>("writtenAt"); // in the test folder; empty when refused
        QTest::newRow("sub-folders made")
            << "doors/deck12/047.bmp" << false << "out/doors/deck12/047.bmp";
        QTest::newRow("climbing out") << "../escape.bmp" << false << "";
        QTest::newRow("climbing out from a sub-folder") << "a/../../escape.bmp" << false << "";
        QTest::newRow("out and back in") << "../out/back.bmp" << false << "out/back.bmp";
        QTest::newRow("absolute, outside") << "<here>/escape.bmp" << false << "";
        QTest::newRow("absolute, inside") << "<here>/out/in.bmp" << false << "out/in.bmp";
        QTest::newRow("absolute, allowed") << "<here>/escape.bmp" << true << "escape.bmp";
        QTest::newRow("climbing out into new folders, allowed")
            << "../made/here.bmp" << true << "made/here.bmp";
        // Beside the folder, under names that begin with its own.
        QTest::newRow("a file named like the folder") << "../outer.bmp" << false << "";
        QTest::newRow("into a folder named like it") << "../out-b/x.bmp" << false << "";
        QTest::newRow("absolute, into a folder named like it")
            << "<here>/out.d/x.bmp" << false << "";
        QTest::newRow("a name that ends in the folder's") << "../xout/y.bmp" << false << "";
    }
    void outputsStayBelowTheOutputFolder() {
        QFETCH(QString, output);
        QFETCH(bool, allowOutside);
        QFETCH(QString, writtenAt);
        output.replace("<here>", dir_.path());
        writeFile(dir_.filePath("labels.csv"), "output\n" + csvField(output) + "\n");
        QStringList arguments{"--batch", "labels.csv", "--out-dir", "out"};
        if (allowOutside) {
            arguments << "--allow-outside";
        }
        const Run run = runProgram(arguments, dir_.path());
        if (writtenAt.isEmpty()) {
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(failedLines(run.err), std::set<int>{2});
            const QString resolved =
                QDir::cleanPath(QDir(dir_.filePath("out")).absoluteFilePath(output));
            QVERIFY2(run.err.contains(resolved), qPrintable(run.err));
            // Refused by the rule, before any folder is opened on the way there.
            QVERIFY2(run.err.contains("lies outside the output folder '" + dir_.filePath("out")),
                     qPrintable(run.err));
            QVERIFY(!QFileInfo::exists(resolved));
            // Without openat2 the folders are walked one by one, and ".." would lead out.
            const Run old = runProgram(arguments, dir_.path(),
                                       {.prefix = {"env", "LD_PRELOAD=" VELMORA_FAILING_CALLS,
                                                   "ASAN_OPTIONS=detect_leaks=0:verify_asan_"
                                                   "link_order=0",
                                                   "VELMORA_SHIM_NO_OPENAT2=1"}});
            QCOMPARE(old.exitCode, 1);
            QVERIFY(!QFileInfo::exists(resolved));
            return;
        }
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QTemporaryDir reference;
        QVERIFY(contents(dir_.filePath(writtenAt)) ==
                rendererFile(0, texts("", "", "", ""), reference.filePath("x.bmp")));
        if (!writtenAt.contains(u'/')) {
            return;
        }
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat folder {};
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(dir_.filePath(writtenAt)).path()).constData(),
                        &folder),
                 0);
        QCOMPARE(folder.st_mode & 0777, 0777 & ~mask);
    }
};

VELMORA_TEST_MAIN(OutputsTest)

#include "tst_outputs.moc"
