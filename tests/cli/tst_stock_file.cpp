// Stock written by hand from a box's figures, in the words of the stock options: read into the
// same sheet as the catalogue's XML of that stock, told from the XML by its content, and
// refused line by line with the file and the line named.
#include "cli/stock_file.h"
#include "cli/stock_options.h"

#include "label/stock/template_catalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using label::stock::StockLayout;
using label::stock::StockTemplate;

namespace {

// The folder is fixed at build time by the macro, and each use adds its own slash before the file
// name.
const QString fixtures = QStringLiteral(STOCK_FILE_FIXTURES);

// The margin is absolute, not relative: lengths that differ only by rounding, such as one summed
// from figures and one read from text, count as equal.
bool near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

// Page, label and grids alike; names and descriptions are the files' own.
bool sameSheet(const StockTemplate& a, const StockTemplate& b) {
    // The two grid counts must agree before the loop below, which indexes both lists with the same
    // `i`.
    if (!near(a.page.width(), b.page.width()) || !near(a.page.height(), b.page.height()) ||
        !near(a.cell.width(), b.cell.width()) || !near(a.cell.height(), b.cell.height()) ||
        !near(a.markupMargin, b.markupMargin) || a.layouts.size() != b.layouts.size()) {
        return false;
    }
    // Grids are matched by position, so the same grids listed in another order make a different
    // sheet.
    for (qsizetype i = 0; i < a.layouts.size(); ++i) {
        const StockLayout& x = a.layouts[i];
        const StockLayout& y = b.layouts[i];
        if (x.columns != y.columns || x.rows != y.rows || !near(x.firstCell.x(), y.firstCell.x()) ||
            !near(x.firstCell.y(), y.firstCell.y()) || !near(x.across, y.across) ||
            !near(x.down, y.down)) {
            return false;
        }
    }
    return true;
}

// For stock that has to be readable: a problem ends the whole run with its text, so the `std::get`
// below always finds a template. Tests that expect a refusal call `cli::stockFromCatalogue`
// themselves.
StockTemplate read(const QString& path) {
    auto stock = cli::stockFromCatalogue(path);
    if (const auto* problem = std::get_if<QString>(&stock)) {
        qFatal("%s: %s", qPrintable(path), qPrintable(*problem));
    }
    return std::get<StockTemplate>(stock);
}

// Ends the run when the file can't be opened, as an empty result would look like an empty file.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(path));
    }
    return file.readAll();
}

// Opening for writing alone truncates, so a file left under the same name by an earlier row is
// replaced. The file closes on return, which puts its bytes on disk before the code under test
// opens it.
void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

// Far above a normal run, which takes well under a second.
constexpr std::chrono::seconds answerWithin{30};

// Runs `work` and waits for it; past the time, fails, and opens and closes `fifo` for writing
// until the work ends, so that a reader left waiting on the FIFO sees its end and the test
// returns.
template <typename T> T answered(const std::function<T()>& work, const QString& fifo) {
    // The launch policy matters: a deferred task would never report `ready`, and the loop below
    // would not end.
    auto done = std::async(std::launch::async, work);
    // Settled before the loop, so work that ends only because the loop released it still counts as
    // late.
    const bool inTime = done.wait_for(answerWithin) == std::future_status::ready;
    // Work that ended in time leaves this loop at once, without touching the FIFO. Otherwise it
    // goes round until the work ends, since a reader may open the FIFO more than once, and the
    // future would in any case wait for its thread when destroyed.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        // With `O_NONBLOCK`, opening for writing fails at once when nobody is reading, where a
        // plain open would hang the test itself. When a reader is waiting, the open succeeds, and
        // the close that follows gives it an end of file.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (!inTime) {
        qWarning("no answer within %lld s: it waited on the FIFO %s",
                 static_cast<long long>(answerWithin.count()), qPrintable(fifo));
    }
    // A late answer is dropped for an empty `T`, so the caller's checks on the text fail.
    return inTime ? done.get() : T{};
}

// `mkfifo` fails on a path that exists, so each call needs a name not yet used in its folder.
void makeFifo(const QString& path) {
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
        qFatal("cannot make the FIFO %s", qPrintable(path));
    }
}

// Empty when the stock was read, so a check that the problem contains some words also fails on an
// unexpected success.
QString problemOf(const std::variant<StockTemplate, QString>& stock) {
    const auto* problem = std::get_if<QString>(&stock);
    return problem != nullptr ? *problem : QString();
}

// The user's own folders in `home`, for as long as it lives.
class UserHome {
public:
    // The old values are taken in the initialiser list, before the body overwrites them.
    // `XDG_CONFIG_HOME` is unset because it could otherwise still lead to the real user's
    // settings, and `.glabels` is made so that tests can write into it directly.
    explicit UserHome(const QString& home)
        : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("XDG_CONFIG_HOME");
        QDir(home).mkpath(QStringLiteral(".glabels"));
    }
    // `qgetenv` gives an empty array both for an unset variable and for one set to nothing; in
    // either case `XDG_CONFIG_HOME` ends up unset.
    ~UserHome() {
        qputenv("HOME", home_);
        if (config_.isEmpty()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", config_);
        }
    }
    // A copy would put the environment back a second time, at the end of its own life.
    UserHome(const UserHome&) = delete;
    UserHome& operator=(const UserHome&) = delete;

private:
    QByteArray home_;
    QByteArray config_;
};

const QByteArray ownTemplate = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Mine" part="A4/24/MKII" size="A4">
    <Label-rectangle id="0" width="63.5mm" height="33.9mm" round="0">
      <Layout nx="3" ny="8" x0="9.75mm" y0="12.9mm" dx="66mm" dy="33.9mm"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
)";

} // namespace

class StockFileTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row; if the folder could not be made, the
    // test is not run.
    void init() { QVERIFY(dir_.isValid()); }

    // The box's figures make the sheet the XML of the same stock makes, and the options too.
    void sameSheetAsTheXmlAndTheOptions() {
        const StockTemplate own = read(fixtures + QStringLiteral("/box.sheet"));
        QVERIFY(sameSheet(own, read(fixtures + QStringLiteral("/box.xml"))));
        // The same box in figures: three columns at a pitch of 66 from 7.75 end at 7.75 + 132 +
        // 63.5 = 203.25 mm of 210, and seven rows of 38.1 from 15.15 end at 281.85 mm of 297.
        const auto options = cli::stockFromFigures(
            {"box", QSizeF(210, 297), "63.5x38.1", "3x7", "66x38.1", "15.15", "7.75"});
        QVERIFY(std::holds_alternative<StockTemplate>(options));
        QVERIFY(sameSheet(own, std::get<StockTemplate>(options)));
        // Checked apart, because `sameSheet` leaves names out.
        QCOMPARE(own.brand, QStringLiteral("Test Box"));
    }

    // Told apart by content: whatever the name, '<' after a byte-order mark and white space
    // is the XML, anything else the figures.
    void toldApartByContent_data() {
        QTest::addColumn<QString>("fixture");
        // Bytes put in front of the fixture's own, here nothing or the UTF-8 byte-order mark.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("figures");
        QTest::addRow("figures named .sheet") << "box.sheet" << QByteArray() << "a.sheet" << true;
        QTest::addRow("figures named .xml") << "box.sheet" << QByteArray() << "a.xml" << true;
        QTest::addRow("figures named .template, with a BOM")
            << "box.sheet" << QByteArray("\xEF\xBB\xBF") << "a.template" << true;
        QTest::addRow("XML named .sheet") << "box.xml" << QByteArray() << "b.sheet" << false;
        QTest::addRow("XML named .sheet, with a BOM")
            << "box.xml" << QByteArray("\xEF\xBB\xBF") << "b.sheet" << false;
    }
    void toldApartByContent() {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, before);
        QFETCH(QString, name);
        QFETCH(bool, figures);
        const QString path = dir_.filePath(name);
        write(path, before + contentOf(fixtures + QLatin1Char('/') + fixture));
        QCOMPARE(cli::templateTextOf(before + contentOf(fixtures + QLatin1Char('/') + fixture)),
                 figures ? cli::TemplateText::Sheet : cli::TemplateText::Xml);
        // Both kinds are held against the XML fixture, as the two fixtures describe one sheet.
        // This also shows that the mark is skipped when the content is read, not just when its
        // kind is told.
        QVERIFY(sameSheet(read(path), read(fixtures + QStringLiteral("/box.xml"))));
    }

    // Each fault is a usage error at its file and line, in words that say what to write.
    void refusals_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("where"); // after the file's path
        QTest::addColumn<QString>("words");
        const QByteArray box = "page = A4\nlabel-size = 63.5x38.1\nlabels = 3x7\n";
        QTest::addRow("unknown figure") << box + "pich = 66x38.1\n"
                                        << ":4: "
                                        << "unknown figure 'pich'; did you mean pitch?";
        QTest::addRow("unknown and near none") << box + "colour = red\n"
                                               << ":4: "
                                               << "a sheet file takes name, page, label-size";
        QTest::addRow("no equals sign") << QByteArray("# the box\npage A4\n") << ":2: "
                                        << "write each figure as KEY = VALUE";
        QTest::addRow("bad number")
            << QByteArray("page = A4\nlabel-size = 63.5x3B.1\nlabels = 3x7\n") << ":2: "
            << "label-size takes the label's width and height in millimetres as WxH";
        QTest::addRow("bad count")
            << QByteArray("page = A4\nlabel-size = 63.5x38.1\nlabels = 3 by 7\n") << ":3: "
            << "labels takes the labels across and down as CxR";
        QTest::addRow("bad margin") << box + "top-margin = -1\n"
                                    << ":4: "
                                    << "top-margin takes a length in millimetres";
        QTest::addRow("unknown page")
            << QByteArray("page = B9\nlabel-size = 63.5x38.1\nlabels = 3x7\n") << ":1: "
            << "page takes A4|";
        // A figure that is not there has no line to point at, so the path is followed by a colon
        // alone.
        QTest::addRow("missing figure") << QByteArray("page = A4\nlabel-size = 63.5x38.1\n") << ": "
                                        << "labels is missing; add a line \"labels = 3x7\"";
        QTest::addRow("empty file") << QByteArray() << ": "
                                    << "page is missing";
        QTest::addRow("figure given twice") << box + "labels = 3x8\n"
                                            << ":4: "
                                            << "labels is given twice (first on line 3)";
        QTest::addRow("label of no width")
            << QByteArray("page = A4\nlabel-size = 0x38.1\nlabels = 3x7\n") << ":2: "
            << "label-size takes";
        // 200 inches are 5080 mm, so a width of 6000 is past the limit.
        QTest::addRow("page past 200 inches")
            << QByteArray("page = 6000x297\nlabel-size = 63.5x38.1\nlabels = 3x7\n") << ":1: "
            << "page takes";
        // 200 labels of 1 mm fit both the 210 mm and the 297 mm of the page, so it is the count of
        // 40000 that is refused.
        QTest::addRow("more labels than a page holds")
            << QByteArray("page = A4\nlabel-size = 1x1\nlabels = 200x200\n") << ":3: "
            << "at most 10000 labels";
        // Above zero, unlike the label of no width, so it needs a refusal of its own.
        QTest::addRow("label too small to see")
            << QByteArray("page = A4\nlabel-size = 1e-9x1e-9\nlabels = 3x7\n") << ":2: "
            << "too small to print";
        // A step of 60 mm is less than the label's width of 63.5 mm, so neighbours would share 3.5
        // mm.
        QTest::addRow("overlapping") << box + "pitch = 60x38.1\n"
                                     << ":4: "
                                     << "the labels would overlap";
        // Four labels of 63.5 mm need 254 mm of the 210 mm width; the line blamed is the one with
        // the count.
        QTest::addRow("off the page")
            << QByteArray("page = A4\nlabel-size = 63.5x38.1\nlabels = 4x7\n") << ":3: "
            << "do not fit on a page of 210 x 297 mm";
    }
    void refusals() {
        QFETCH(QByteArray, content);
        QFETCH(QString, where);
        QFETCH(QString, words);
        const QString path = dir_.filePath(QStringLiteral("bad.sheet"));
        write(path, content);
        const auto stock = cli::stockFromCatalogue(path);
        QVERIFY(std::holds_alternative<QString>(stock));
        const QString message = std::get<QString>(stock);
        QVERIFY2(message.startsWith(path + where) && message.contains(words), qPrintable(message));
    }

    // Only files are read for templates: a FIFO named, or linked among the user's own
    // templates, is answered at once, never waited on, and named.
    void fifoNamed() {
        const QString fifo = dir_.filePath(QStringLiteral("fifo.xml"));
        makeFifo(fifo);
        // Capturing `fifo` by reference holds because `answered` does not return before the work
        // has ended.
        const QString problem =
            answered<QString>([&fifo] { return problemOf(cli::stockFromCatalogue(fifo)); }, fifo);
        QVERIFY2(problem.contains(fifo) && problem.contains(QLatin1String("pipe")),
                 qPrintable(problem));
    }
    void fifoAmongTheUsersTemplates_data() {
        QTest::addColumn<bool>("listing");
        QTest::addRow("--template BRAND:PART") << false;
        QTest::addRow("--list-templates") << true;
    }
    void fifoAmongTheUsersTemplates() {
        QFETCH(bool, listing);
        const QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        // Declared after `scratch`, so it is destroyed first: the environment is put back before
        // the folder is removed.
        const UserHome home(scratch.path());
        const QString fifo = scratch.filePath(QStringLiteral("fifo"));
        makeFifo(fifo);
        const QString link = scratch.filePath(QStringLiteral(".glabels/pipe.template"));
        QVERIFY(QFile::link(fifo, link));
        // A good template beside the two bad entries shows that they are passed over and do not
        // stop the search.
        write(scratch.filePath(QStringLiteral(".glabels/mine.template")), ownTemplate);
        // A link whose target is never made, the second entry to be warned of.
        const QString nowhere = scratch.filePath(QStringLiteral(".glabels/gone.xml"));
        QVERIFY(QFile::link(scratch.filePath(QStringLiteral("gone")), nowhere));
        const QString found = answered<QString>(
            [listing] {
                if (listing) {
                    return cli::templateListing(QStringLiteral("MKII")).join(u'\n');
                }
                const auto stock = cli::stockFromCatalogue(QStringLiteral("Mine:A4/24/MKII"));
                return std::holds_alternative<StockTemplate>(stock)
                           ? std::get<StockTemplate>(stock).name()
                           : std::get<QString>(stock);
            },
            fifo);
        // The name must begin a line of the listing, either the first or one after a line break.
        QVERIFY2(found.startsWith(QLatin1String("Mine:A4/24/MKII")) ||
                     found.contains(QLatin1String("\nMine:A4/24/MKII")),
                 qPrintable(found));
        const QStringList warnings =
            cli::catalogueWarnings(listing ? QString() : QStringLiteral("Mine:A4/24/MKII"));
        // One warning for each bad link and none for `mine.template`; `gone.xml` comes before
        // `pipe.template`.
        QCOMPARE(warnings.size(), 2);
        QVERIFY2(warnings[0].contains(nowhere) && warnings[0].contains(QLatin1String("nowhere")),
                 qPrintable(warnings[0]));
        QVERIFY2(warnings[1].contains(link) && warnings[1].contains(QLatin1String("FIFO")),
                 qPrintable(warnings[1]));
        // A path is a file, whatever the catalogue holds.
        QVERIFY(cli::catalogueWarnings(QStringLiteral("./A4/24/MKII")).isEmpty());
        // The leading `./` makes this a path, so the user's template of the same part is not taken
        // and the problem names the path.
        QVERIFY(problemOf(cli::stockFromCatalogue(QStringLiteral("./A4/24/MKII")))
                    .contains(QLatin1String("./A4/24/MKII")));
    }

    // A template from a pipe is read once, as it cannot be read again.
    void fromAPipe_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addRow("XML") << "box.xml";
        QTest::addRow("figures") << "box.sheet";
    }
    void fromAPipe() {
        QFETCH(QString, fixture);
        const QByteArray content = contentOf(fixtures + QLatin1Char('/') + fixture);
        int ends[2];
        QVERIFY(::pipe(ends) == 0);
        // All is written before anyone reads, so the fixture has to fit in the pipe's buffer or
        // this call would block. Closing the writing end next lets the reader see an end of file
        // instead of waiting for more.
        QCOMPARE(::write(ends[1], content.constData(), content.size()), content.size());
        ::close(ends[1]);
        // Opening this path reaches the same pipe, whose bytes are gone once read: a first look to
        // tell XML from figures has to keep what it took.
        const QString path = QStringLiteral("/dev/fd/%1").arg(ends[0]);
        const auto stock = cli::stockFromCatalogue(path);
        ::close(ends[0]);
        QVERIFY2(std::holds_alternative<StockTemplate>(stock), qPrintable(problemOf(stock)));
        QVERIFY(sameSheet(std::get<StockTemplate>(stock), read(fixtures + "/box.xml")));
    }

    // A file that is no template is named, never quoted; of a sheet file, a line at most.
    void quotesLittle_data() {
        QTest::addColumn<QString>("path"); // empty: a file of `content` in the test's folder
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("never");
        // The device never ends, so it has to be refused for what it is, not after reading it
        // through.
        QTest::addRow("a device") << "/dev/zero" << QByteArray() << "character device"
                                  << "\\0";
        QTest::addRow("a password file")
            << "" << QByteArray("root:$y$j9T$secretsecretsecret:19000:0:99999:7:::\n")
            << "not a template file"
            << "secret";
        QTest::addRow("binary") << "" << QByteArray("page = A4\n\x01\x02\x03secret\n")
                                << "not a template file"
                                << "secret";
        QTest::addRow("not UTF-8")
            << "" << QByteArray("page = A4\n\xff\xfesecret\n") << "not a template file"
            << "secret";
        // The quoted line is cut at 80 characters: the six of `pitch ` and 74 of the x's, then an
        // ellipsis. 81 x's in a row would mean that the cut was not made.
        QTest::addRow("a long line of a sheet file")
            << ""
            << "page = A4\nlabel-size = 63.5x38.1\nlabels = 3x7\npitch " + QByteArray(60'000, 'x')
            << "\"pitch " + QString(74, u'x') + u'\u2026' + u'"' << QString(81, u'x');
        QTest::addRow("a long value of a sheet file")
            << ""
            << "page = A4\nlabel-size = " + QByteArray(60'000, '6') + "\nlabels = 3x7\n"
            << QString(80, u'6') + u'\u2026' << QString(81, u'6');
    }
    void quotesLittle() {
        QFETCH(QString, path);
        QFETCH(QByteArray, content);
        QFETCH(QString, words);
        QFETCH(QString, never);
        if (path.isEmpty()) {
            path = dir_.filePath(QStringLiteral("box.sheet"));
            write(path, content);
        }
        const QString problem = problemOf(cli::stockFromCatalogue(path));
        QVERIFY2(problem.contains(words), qPrintable(problem.left(1000)));
        QVERIFY2(!problem.contains(never), qPrintable(problem.left(1000)));
        // Bounds the whole message, apart from the path, so a long quote is caught even where it
        // lacks the text in `never`.
        QVERIFY2(problem.size() < 400 + path.size(), qPrintable(QString::number(problem.size())));
    }

private:
    // Shared by all the tests of the class and removed with it, so files of one test are still
    // there in the next unless written over.
    QTemporaryDir dir_;
};

// Nothing here paints, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(StockFileTest)
#include "tst_stock_file.moc"
