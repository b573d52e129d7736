// The sheet print dialog printing through the print module into a real CUPS server that
// with_private_cups.sh runs for this suite alone; where the labels land is read from the job's
// PDF.

#include "tests/print/printed_pdf.h"
#include "tests/print/private_cups.h"
#include "tests/sheet_dialog/stock_fixture.h"
#include "tests/support/velmora_test.h"

#include "label/form/form1.h"
#include "label/render/label_layout.h"
#include "label/sheet_dialog/sheet_print_dialog.h"
#include "label/sheet_dialog/sheet_settings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <memory>
#include <optional>

namespace {

using printed_pdf::run;
using private_cups::environment;
using private_cups::jobFiles;

// PDF positions come in points of 1/72 inch, so 72 points make 25.4 mm; the cells and the printed
// words both go through this factor and can be compared directly.
constexpr double mmPerPoint = 25.4 / 72;
// A bound on a hung server only; a job normally arrives within milliseconds.
constexpr int jobArrivalLimitMs = 30000;
// Allowed only when comparing where labels sit within their cells; whether a label lies in its
// cell at all is checked without tolerance.
constexpr double placeToleranceMm = 0.1;

// Avery L7160 as the fixture gives it, in millimetres: the cell of place n from 1.
QRectF l7160Cell(int place) {
    // Places run along the rows, three across: place 5 is column 1, row 1, so its corner is at
    // 208.4 and 151.9 points, about 73.5 and 53.6 mm.
    const int column = (place - 1) % 3;
    const int row = (place - 1) / 3;
    // The column step of 187.2 points exceeds the width of 181.4, leaving a gap of 5.8 points that
    // belongs to no place, while rows touch because step and height are both 108.
    return {(21.2 + column * 187.2) * mmPerPoint, (43.9 + row * 108.0) * mmPerPoint,
            181.4 * mmPerPoint, 108.0 * mmPerPoint};
}

struct Word {
    QString text;
    QRectF mm; // from the page's top-left corner
};

// The words of the document's first page with their boxes, as pdftotext -bbox reads them.
QList<Word> wordsOf(const QString& pdf) {
    const QString html =
        QString::fromUtf8(run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"}));
    // Each match gives the four edges and then the text. The text is kept as the HTML has it, so
    // an escaped character would stay escaped; output of another shape gives no words rather than
    // an error.
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    QList<Word> words;
    for (const QRegularExpressionMatch& match : word.globalMatch(html)) {
        // The minimum edges form the top-left corner and the maximum edges the bottom-right one,
        // which is the pair QRectF takes; a word starting at xMin 72 ends up 25.4 mm from the
        // left.
        const QPointF from(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF to(match.captured(3).toDouble(), match.captured(4).toDouble());
        words.append({match.captured(5), QRectF(from * mmPerPoint, to * mmPerPoint)});
    }
    return words;
}

QList<QRectF> boxesOf(const QList<Word>& words, const QString& text) {
    QList<QRectF> boxes;
    for (const Word& word : words) {
        // Only a whole word counts: "K7" does not match "K70", and a text with a space in it would
        // be split into several words and not be found.
        if (word.text == text) {
            boxes.append(word.mm);
        }
    }
    return boxes;
}

// The box of each place's label, in the order of `places`, when each place holds exactly one
// of `boxes` and no box lies elsewhere; empty otherwise.
QList<QRectF> onePerPlace(const QList<QRectF>& boxes, const QList<int>& places) {
    QList<QRectF> found;
    for (const int place : places) {
        QList<QRectF> inside;
        for (const QRectF& box : boxes) {
            // The whole box must be inside, so a word that crosses a cell's edge counts for no
            // place and makes the check fail.
            if (l7160Cell(place).contains(box)) {
                inside.append(box);
            }
        }
        // None means the label is missing, and two or more mean labels were printed over each
        // other.
        if (inside.size() != 1) {
            return {};
        }
        found.append(inside.front());
    }
    // At this point each place has its one box, so any surplus lies outside them: four boxes for
    // places 5, 6 and 7 give 4 against 3 and an empty list. The places must be distinct, and
    // callers compare the size of the result with the number of places they asked for.
    return boxes.size() == places.size() ? found : QList<QRectF>{};
}

int pagesOf(const QString& pdf) {
    // The multiline option lets ^ match at the start of any line of pdfinfo's output. Without a
    // match the captured text is empty and the result is 0, which no caller expects.
    return QRegularExpression(R"(^Pages:\s+(\d+))", QRegularExpression::MultilineOption)
        .match(QString::fromUtf8(run("pdfinfo", {pdf})))
        .captured(1)
        .toInt();
}

QString jobAttribute(const QString& jobFile, const QString& name) {
    // Everything after the first hyphen of the base name is taken as the job's number, so
    // "x-12.pdf" gives "12"; a hyphen earlier in the name would spoil the job's address.
    const QString job = QFileInfo(jobFile).baseName().section('-', 1);
    // The socket's path stands where a host name would in the address, so its slashes must be
    // encoded: "/a/b" becomes "%2Fa%2Fb".
    const QString socket =
        QString::fromUtf8(QUrl::toPercentEncoding(environment("CUPS_SERVER"), QByteArray(), "/"));
    // Both values go into one arg() call on purpose. With two chained calls the second would take
    // the "%2" of an encoded slash in the socket's path for its own placeholder.
    const QString attributes =
        QString::fromUtf8(run("ipptool", {"-tv", QString("ipp://%1/jobs/%2").arg(socket, job),
                                          "get-job-attributes.test"}));
    // A line such as "print-scaling (keyword) = none" gives "none"; an attribute the server does
    // not report gives an empty string. The name goes into the pattern unescaped, so it must hold
    // no special characters.
    return QRegularExpression(QString(R"(^\s*%1 \([^)]*\) = (.*)$)").arg(name),
                              QRegularExpression::MultilineOption)
        .match(attributes)
        .captured(1)
        .trimmed();
}

label::DrawnLabel labelNumbered(const QString& number) {
    label::DrawnLabel drawn;
    drawn.texts = {number, QStringLiteral("DOOR"), QString(), QString()};
    return drawn;
}

// Answers the save dialog with a path of the test's choosing.
class AnsweringSaveDialog final : public platform::SaveDialog {
public:
    explicit AnsweringSaveDialog(QString path) : path_(std::move(path)) {}
    std::optional<QString> askSaveName(QWidget* /*parent*/, const QStringList& /*filters*/,
                                       const QString& /*fileName*/) override {
        // There is always an answer, so a cancelled save is not played here; the folder need not
        // exist, which savedPdfMarksNothing uses.
        return path_;
    }

private:
    QString path_;
};

} // namespace

// Each case gets its own folder, settings and dialog from init(), but the CUPS server is shared by
// all of them. A case that removes or stops a queue therefore has to put it back itself.
class TestSheetDialogPrint : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copiesGoToTheFreePlacesAndTheNextPrintGoesOn();
    void composedSheetPrintsEachLabelAtItsPlace();
    void otherPaperIsSaidBeforePrinting();
    void refusedJobMarksNothing();
    void stoppedQueueIsTold();
    void savedPdfMarksNothing();
    void openedOnceFromTheWindowWithItsLabel();

private:
    void open();
    // Finds a control by its object name and ends the whole run if there is none, so callers may
    // use the result without a null check.
    template <class T = QWidget> T* control(const QString& name) const {
        auto* found = dialog_->findChild<T*>(name);
        if (found == nullptr) {
            qFatal("no control named %s", qPrintable(name));
        }
        return found;
    }
    void choose(const QString& part) const;
    label::SheetPlaces placesInSettings() const;

    // Outlives the dialogs that open() replaces within a case, which is how settings carry over to
    // the next one.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QWidget> window_;
    // The dialog is a child of window_ and may be deleted with it; the QPointer then turns null,
    // so deleting it again does nothing.
    QPointer<label::SheetPrintDialog> dialog_;
    // Read anew whenever the dialog asks for the label, so a case can change it while the dialog
    // is open.
    label::DrawnLabel shown_;
    QStringList told_;
    QStringList warned_;
    // The answer given to every warning; false stands for a user who declines to print.
    bool goOn_ = true;
};

void TestSheetDialogPrint::init() {
    // Files of earlier jobs would otherwise be counted by the cases that wait for an exact number
    // of them.
    private_cups::removeJobFiles();
    dir_ = std::make_unique<QTemporaryDir>();
    told_.clear();
    warned_.clear();
    goOn_ = true;
    shown_ = labelNumbered(QStringLiteral("K7"));
    platform::Runtime::instance().setMessageBox(std::make_unique<RecordingMessageBox>(told_));
    open();
}

void TestSheetDialogPrint::cleanup() {
    delete dialog_;
    window_.reset();
    dir_.reset();
}

// Called again within a case, this plays a restart: window and dialog are new, and only what was
// written to the settings file in dir_ remains.
void TestSheetDialogPrint::open() {
    delete dialog_;
    window_ = std::make_unique<QWidget>();
    window_->show();
    label::SheetDialogSetup setup;
    setup.shownLabel = [this] { return shown_; };
    setup.jobs = std::make_unique<label::SheetJobs>(QStringLiteral(VELMORA_PRINT_MODULE));
    setup.settingsFile = dir_->filePath(QStringLiteral("velmora-label-editor.conf"));
    setup.catalogue = sheet_dialog_test::writeCatalogue(*dir_);
    // Stands in for the question to the user: the warning is recorded apart from told_, so cases
    // can tell a question from a plain message.
    setup.goOnDespite = [this](const QString& warning, QWidget* /*parent*/) {
        warned_.append(warning);
        return goOn_;
    };
    dialog_ = new label::SheetPrintDialog(std::move(setup), window_.get());
    dialog_->reopen();
}

void TestSheetDialogPrint::choose(const QString& part) const {
    auto* search = control<QLineEdit>("用紙");
    search->setFocus();
    search->setText(part);
    QTest::keyClick(search, Qt::Key_Return);
}

// Reads the file afresh instead of asking the dialog, so it shows what has really been stored.
label::SheetPlaces TestSheetDialogPrint::placesInSettings() const {
    return label::SheetSettings(dir_->filePath(QStringLiteral("velmora-label-editor.conf")))
        .places(QStringLiteral("Avery:L7160"), 21);
}

void TestSheetDialogPrint::copiesGoToTheFreePlacesAndTheNextPrintGoesOn() {
    choose(QStringLiteral("L7160"));
    QCOMPARE(control<QComboBox>("プリンター")->currentText(), private_cups::queueName());
    // Places 1-4 peeled off, by hand in the preview.
    auto* preview = control<QAbstractItemView>("プレビュー");
    preview->setFocus();
    // Rows count from 0 and places from 1, so rows 0 to 3 are places 1 to 4; three copies then
    // belong in 5, 6 and 7.
    for (int row = 0; row < 4; ++row) {
        preview->setCurrentIndex(preview->model()->index(row, 0));
        QTest::keyClick(preview, Qt::Key_Space);
    }
    control<QSpinBox>("部数")->setValue(3);
    control<QPushButton>("印刷")->click();
    QVERIFY2(told_.isEmpty(), qPrintable(told_.join('\n')));
    // A raw queue reports no paper, so nothing is said about it.
    QVERIFY(warned_.isEmpty());
    // The job's file appears some time after the click returns, so it is waited for, while
    // messages can be checked at once.
    QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
    const QString job = jobFiles().first();
    QCOMPARE(pagesOf(job), 1);
    // Scaling by the printer would shift every label off its cell, so the job has to forbid it.
    QCOMPARE(jobAttribute(job, "print-scaling"), QStringLiteral("none"));
    QVERIFY2(jobAttribute(job, "media").contains(QStringLiteral("a4"), Qt::CaseInsensitive),
             qPrintable(jobAttribute(job, "media")));

    // The three labels sit in cells 5-7, each at the same place within its cell.
    const QList<QRectF> numbers =
        onePerPlace(boxesOf(wordsOf(job), QStringLiteral("K7")), {5, 6, 7});
    // An empty list means some place failed; this check must come before the loop, which indexes
    // three entries.
    QCOMPARE(numbers.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Each corner is measured from its own cell and compared with that of place 5. Places 5 to
        // 7 cover all three columns and two rows, so a wrong step in either direction shows up.
        const QPointF offset = numbers[i].topLeft() - l7160Cell(5 + i).topLeft();
        const QPointF first = numbers[0].topLeft() - l7160Cell(5).topLeft();
        QVERIFY(std::abs(offset.x() - first.x()) <= placeToleranceMm);
        QVERIFY(std::abs(offset.y() - first.y()) <= placeToleranceMm);
    }

    // The server took the job: places 5-7 are used now, and the next print starts at 8.
    QCOMPARE(placesInSettings().used, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    open();
    QCOMPARE(control<QSpinBox>("開始位置")->value(), 8);
    control<QSpinBox>("部数")->setValue(1);
    control<QPushButton>("印刷")->click();
    QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 2, jobArrivalLimitMs);
    // The first job's file is still there, so the second entry is the new job.
    QCOMPARE(onePerPlace(boxesOf(wordsOf(jobFiles().at(1)), QStringLiteral("K7")), {8}).size(), 1);
}

void TestSheetDialogPrint::composedSheetPrintsEachLabelAtItsPlace() {
    choose(QStringLiteral("L7160"));
    for (const char* number : {"A1", "B2", "C3"}) {
        // The label has to change before the click, since adding takes the one shown at that
        // moment.
        shown_ = labelNumbered(QString::fromLatin1(number));
        control<QPushButton>("シートに追加")->click();
    }
    // Survives a restart before it is printed.
    open();
    // No stock is chosen after reopening: both the stock and the three labels have to come from
    // the settings.
    control<QPushButton>("印刷")->click();
    QVERIFY2(told_.isEmpty(), qPrintable(told_.join('\n')));
    QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
    const QString job = jobFiles().first();
    QCOMPARE(pagesOf(job), 1);
    const QList<Word> words = wordsOf(job);
    int place = 1;
    for (const char* number : {"A1", "B2", "C3"}) {
        QVERIFY2(onePerPlace(boxesOf(words, QString::fromLatin1(number)), {place}).size() == 1,
                 number);
        ++place;
    }
    // K7 was shown when the dialog first opened but never added, so it must not be on the sheet.
    QVERIFY(boxesOf(words, QStringLiteral("K7")).isEmpty());
    const label::SheetPlaces after = placesInSettings();
    QCOMPARE(after.used, (std::set<int>{1, 2, 3}));
    QVERIFY(after.composed.empty());
}

void TestSheetDialogPrint::otherPaperIsSaidBeforePrinting() {
    choose(QStringLiteral("L7160"));
    auto* printers = control<QComboBox>("プリンター");
    printers->setCurrentText(private_cups::queueName(private_cups::Queue::Letter));
    // Makes sure the queue was really in the list, as a box that is not editable ignores a text it
    // does not hold.
    QCOMPARE(printers->currentText(), private_cups::queueName(private_cups::Queue::Letter));
    // Asked, and declined: no job, nothing marked.
    goOn_ = false;
    control<QPushButton>("印刷")->click();
    QCOMPARE(warned_.size(), 1);
    QVERIFY(told_.isEmpty());
    QCOMPARE(jobFiles(private_cups::Queue::Letter), QStringList());
    QCOMPARE(placesInSettings().used, std::set<int>{});
    // Asked again, and printed on the stock's paper all the same.
    goOn_ = true;
    control<QPushButton>("印刷")->click();
    QCOMPARE(warned_.size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(jobFiles(private_cups::Queue::Letter).size(), 1, jobArrivalLimitMs);
    // Place 1 alone is used, so the declined attempt did not move the start forward.
    QCOMPARE(placesInSettings().used, std::set<int>{1});
}

void TestSheetDialogPrint::refusedJobMarksNothing() {
    choose(QStringLiteral("L7160"));
    // Starting at 3 already marks places 1 and 2 as used, which is why exactly these two remain
    // after the refusal.
    control<QSpinBox>("開始位置")->setValue(3);
    // The queue goes away between opening the dialog and printing.
    private_cups::admin(private_cups::removeQueue(private_cups::Queue::Default));
    control<QPushButton>("印刷")->click();
    // The queue and its default come back before any check, because a failing QCOMPARE leaves the
    // function at once and later cases need them.
    private_cups::admin(private_cups::addQueue(private_cups::Queue::Default));
    private_cups::admin({"lpadmin", "-d", private_cups::queueName()});
    QCOMPARE(told_.size(), 1);
    QCOMPARE(placesInSettings().used, (std::set<int>{1, 2}));
    QCOMPARE(jobFiles(), QStringList());
}

void TestSheetDialogPrint::stoppedQueueIsTold() {
    choose(QStringLiteral("L7160"));
    const QString queue = private_cups::queueName();
    private_cups::admin({"cupsdisable", queue});
    control<QPushButton>("印刷")->click();
    // Enabled before the checks for the same reason, and so that the waiting job can run and its
    // file arrive below.
    private_cups::admin({"cupsenable", queue});
    QCOMPARE(told_.size(), 1);
    // The message has to name the queue in brackets and speak of both the stop and the resuming.
    for (const QString& part :
         {"「" + queue + "」", QStringLiteral("停止"), QStringLiteral("再開")}) {
        QVERIFY2(told_.front().contains(part), qPrintable(told_.front()));
    }
    // The job was accepted, so its place counts as used.
    QCOMPARE(placesInSettings().used, (std::set<int>{1}));
    QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
}

void TestSheetDialogPrint::savedPdfMarksNothing() {
    choose(QStringLiteral("L7160"));
    control<QSpinBox>("開始位置")->setValue(5);
    control<QSpinBox>("部数")->setValue(3);
    const QString pdf = dir_->filePath(QStringLiteral("sheet.pdf"));
    platform::Runtime::instance().setSaveDialog(std::make_unique<AnsweringSaveDialog>(pdf));
    control<QPushButton>("PDF に保存...")->click();
    QVERIFY2(told_.isEmpty(), qPrintable(told_.join('\n')));
    QCOMPARE(onePerPlace(boxesOf(wordsOf(pdf), QStringLiteral("K7")), {5, 6, 7}).size(), 3);
    // Places 1 to 4 come from the start position of 5; the saved labels in 5 to 7 add nothing.
    QCOMPARE(placesInSettings().used, (std::set<int>{1, 2, 3, 4}));
    // A file that cannot be written is told, and leaves nothing behind.
    const QString blocked = dir_->filePath(QStringLiteral("no/such/folder/sheet.pdf"));
    platform::Runtime::instance().setSaveDialog(std::make_unique<AnsweringSaveDialog>(blocked));
    control<QPushButton>("PDF に保存...")->click();
    QCOMPARE(told_.size(), 1);
    QVERIFY(!QFileInfo::exists(blocked));
}

void TestSheetDialogPrint::openedOnceFromTheWindowWithItsLabel() {
    // The window's dialog reads the user's own folders, which the harness keeps in its HOME.
    const QString config =
        qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    const QString templates = config + QStringLiteral("/libglabels/templates");
    QVERIFY(QDir().mkpath(templates));
    QFile fixture(templates + QStringLiteral("/sheet-dialog-print.template"));
    QVERIFY(fixture.open(QIODevice::WriteOnly));
    QVERIFY(fixture.write(sheet_dialog_test::userTemplates) > 0);
    fixture.close();
    const QString settings = label::SheetSettings::standardFile();
    // Used places left in this file would move the first label away from place 1, which is
    // expected below.
    QFile::remove(settings);

    label::Form1 form;
    form.Show();
    auto* item = form.findChild<QAction*>(QStringLiteral("mnuSheetPrint"));
    QVERIFY(item != nullptr);
    item->trigger();
    const QList<label::SheetPrintDialog*> opened = form.findChildren<label::SheetPrintDialog*>();
    QCOMPARE(opened.size(), 1);
    label::SheetPrintDialog* dialog = opened.front();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->document().label, form.drawnLabel());
    // Opened again: the same one, in front.
    dialog->close();
    item->trigger();
    // Comparing the lists of pointers shows that the very same dialog came back and no second one
    // was made.
    QCOMPARE(form.findChildren<label::SheetPrintDialog*>(), opened);
    QVERIFY(dialog->isVisible());

    // control() searches dialog_, the dialog made by init(), so the controls of the window's own
    // dialog are looked up directly.
    auto* search = dialog->findChild<QLineEdit*>(QStringLiteral("用紙"));
    search->setFocus();
    search->setText(QStringLiteral("L7160"));
    QTest::keyClick(search, Qt::Key_Return);
    dialog->findChild<QPushButton*>(QStringLiteral("印刷"))->click();
    QVERIFY2(told_.isEmpty(), qPrintable(told_.join('\n')));
    QTRY_COMPARE_WITH_TIMEOUT(jobFiles().size(), 1, jobArrivalLimitMs);
    // The number comes from the form itself, since shown_ has no part in this dialog.
    const QString number = textOf(form.drawnLabel().texts, label::TextItem::Number);
    QCOMPARE(onePerPlace(boxesOf(wordsOf(jobFiles().first()), number), {1}).size(), 1);
    QCOMPARE(label::SheetSettings(settings).places(QStringLiteral("Avery:L7160"), 21).used,
             std::set<int>{1});
    // It closes with the window.
    form.close();
    QVERIFY(!dialog->isVisible());
    QFile::remove(settings);
    QFile::remove(fixture.fileName());
}

VELMORA_TEST_MAIN(TestSheetDialogPrint)
#include "tst_sheet_dialog_print.moc"
