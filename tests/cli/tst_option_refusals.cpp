// The options that do not go together, and which fault a command line wrong in several ways is
// answered with: the modes' refusals first, then each value and clash in the order the reading
// meets them, whatever order the options are typed in.
#include "cli/invocation.h"

#include <QTest>

#include <variant>

Q_DECLARE_METATYPE(QStringList)

namespace {

// The tail shared by the refusals of page and grid options beside --template or --label-size. It
// starts with its own colon, so it is joined straight to the option's name.
const QString stockPlaces = QStringLiteral(": the stock gives the page and its labels' places");

} // namespace

// The table gives command lines and the single message each must be answered with. Most rows past
// the plain clashes hold two or more faults, often typed in another order than they are answered
// in, so moving one step of the reading before another shows up as a different message.
class OptionRefusalsTest : public QObject {
    Q_OBJECT

private slots:
    void firstFault_data();
    void firstFault();
};

// The arguments leave out the program's name, which firstFault puts in front. A row with several
// faults is there for its order: the message belongs to the fault met first, and the others must
// stay unmentioned.
void OptionRefusalsTest::firstFault_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Two starting points, a label written to a file and a batch, to which the rows add the
    // options at fault.
    const QStringList pdf{"-o", "a.pdf"};
    const QStringList csv{"--batch", "x.csv"};

    // Each clash.
    QTest::newRow("columns with column")
        << csv + QStringList{"--column", "line1=Name", "--columns", "number,line1"}
        << "--columns is for a CSV without a header and does not go with --column; name the "
           "columns in --columns alone";
    // The sheet is typed "Label" and answered as "label": the value is taken whatever its case.
    QTest::newRow("landscape on label pages")
        << pdf + QStringList{"--sheet", "Label", "--landscape"}
        << "--landscape does not go with --sheet label";
    QTest::newRow("gap on label pages") << pdf + QStringList{"--gap", "1", "--sheet", "label"}
                                        << "--gap does not go with --sheet label";
    QTest::newRow("a figure alone")
        << pdf + QStringList{"--top-margin", "5"} << "--top-margin goes with --label-size";
    QTest::newRow("no-turn alone")
        << pdf + QStringList{"--no-turn"} << "--no-turn goes with --template or --label-size";
    QTest::newRow("label size alone") << pdf + QStringList{"--label-size", "60x30"}
                                      << "--label-size needs --labels, the labels across and "
                                         "down as CxR";
    QTest::newRow("margin with figures")
        << pdf + QStringList{"--label-size", "60x30", "--labels", "2x5", "--margin", "3"}
        << "--margin does not go with --label-size" + stockPlaces;
    // The clash is answered without a word about the template's name, and the message offers
    // --outline instead of the stock's usual ending.
    QTest::newRow("crop marks with template")
        << pdf + QStringList{"--template", "No:Such", "--crop-marks"}
        << "--crop-marks does not go with --template: the stock gives the cut labels (try "
           "--outline for a test print)";
    QTest::newRow("sheet with template")
        << pdf + QStringList{"--template", "No:Such", "--sheet", "A5"}
        << "--sheet does not go with --template" + stockPlaces;
    // Both --template and --label-size are present, and --label-size has no --labels beside it,
    // yet the refusal is the one that names --template.
    QTest::newRow("template named before figures")
        << pdf + QStringList{"--label-size", "60x30", "--template", "No:Such", "--scale-to", "50"}
        << "--scale-to does not go with --template" + stockPlaces;

    // Two clashes of one kind: the option the registry lists first is named.
    QTest::newRow("figures in the registry's order")
        << pdf + QStringList{"--left-margin", "1", "--pitch", "1x1"}
        << "--pitch goes with --label-size";
    // The gap is typed first and also clashes with label pages, but --landscape is the one named.
    QTest::newRow("sheet label, landscape listed first")
        << pdf + QStringList{"--gap", "1", "--landscape", "--sheet", "label"}
        << "--landscape does not go with --sheet label";
    // Of two kinds, the earlier: the grid before the cut labels before the page.
    QTest::newRow("grid before the page")
        << pdf + QStringList{"--template", "No:Such", "--sheet", "A4", "--gap", "1"}
        << "--gap does not go with --template" + stockPlaces;
    QTest::newRow("cuts before the page")
        << pdf + QStringList{"--template", "No:Such", "--labels", "3x7", "--crop-marks"}
        << "--crop-marks does not go with --template: the stock gives the cut labels (try "
           "--outline for a test print)";
    // Both options lack the --label-size they could go with; the figure, typed last, is answered.
    QTest::newRow("figure alone before no-turn")
        << pdf + QStringList{"--no-turn", "--labels", "3x7"} << "--labels goes with --label-size";
    // The missing --labels comes before the margin's clash. With --labels given, the same margin
    // is refused for the clash, as in the row "margin with figures".
    QTest::newRow("labels needed before the grid")
        << pdf + QStringList{"--margin", "1", "--label-size", "60x30"}
        << "--label-size needs --labels, the labels across and down as CxR";

    // Against the modes' refusals and the values, in the order they are read.
    QTest::newRow("a mode's refusal first")
        << QStringList{"--print", "--sheet", "label", "--gap", "1", "--scale", "2"}
        << "--scale is for files and does not go with --print";
    // The unknown character set is answered although --columns and --column already clash.
    QTest::newRow("encoding before columns with column")
        << csv + QStringList{"--columns", "number", "--column", "line1=A", "--encoding", "nosuch"}
        << "--encoding: no character set is called 'nosuch'; give utf-8, or cp932 for a CSV "
           "file from a Japanese spreadsheet";
    // Neither "bogus" nor "nokey" is complained of: the clash is found before the values are
    // looked into.
    QTest::newRow("columns with column before their values")
        << csv + QStringList{"--columns", "number,bogus", "--column", "nokey=A"}
        << "--columns is for a CSV without a header and does not go with --column; name the "
           "columns in --columns alone";
    QTest::newRow("label pages before a margin's value")
        << pdf + QStringList{"--margin", "x", "--sheet", "label", "--landscape"}
        << "--landscape does not go with --sheet label";
    // Here the order turns: a sheet that cannot be read is answered before the clash with
    // --template, while a readable one such as A5 above gets the clash.
    QTest::newRow("sheet's value before the template's clash")
        << pdf + QStringList{"--template", "No:Such", "--sheet", "B9"}
        << "unknown sheet \"B9\": give one of A4|A5|Letter|Legal, or the size in millimetres as "
           "WxH (for example 100x150)";
    QTest::newRow("clash before the template's value")
        << pdf + QStringList{"--template", "No:Such", "--margin", "x"}
        << "--margin does not go with --template" + stockPlaces;
    // All three values are unreadable, but the clash needs only the options' presence. Since
    // --labels is there, the complaint that it is missing does not come first.
    QTest::newRow("clash before the figures' values")
        << pdf + QStringList{"--label-size", "x", "--labels", "x", "--gap", "x"}
        << "--gap does not go with --label-size" + stockPlaces;
    QTest::newRow("figures read before the copies")
        << pdf + QStringList{"--copies", "0", "--label-size", "x", "--labels", "3x7"}
        << "--label-size takes the label's width and height in millimetres as WxH (for example "
           "63.5x38.1), not \"x\"";
    QTest::newRow("offset before copies") << pdf + QStringList{"--copies", "0", "--offset", "x"}
                                          << "--offset takes X,Y in millimetres (right and down; "
                                             "negative left and up), not \"x\"";
    // The margin is typed last and answered first. Its "1,2" is two lengths, neither one nor four,
    // and the message gives both the count and the text.
    QTest::newRow("margin, gap, scale-to in turn")
        << pdf + QStringList{"--scale-to", "0", "--gap", "1,2,3", "--margin", "1,2"}
        << "--margin takes one length for all four sides or four as TOP,RIGHT,BOTTOM,LEFT, not "
           "2 (\"1,2\")";
    // Without a sheet or stock named, the default page holds 32 labels, so 99 is out of the range
    // 1 to 32. This comes before the unreadable --skip, typed earlier.
    QTest::newRow("first past the sheet")
        << pdf + QStringList{"--skip", "x", "--first", "99"}
        << "--first 99 is past the sheet: it holds 32 labels, so give a place from 1 to 32";
    // The option may be repeated and each value is read: the first is well formed, the second has
    // no name before its equals sign and is the one quoted.
    QTest::newRow("print option's value")
        << QStringList{"--print", "--print-option", "media=A4", "--print-option", "=x"}
        << "--print-option takes NAME=VALUE (for example media=A4), not \"=x\"";
}

// The full text is compared, so rewording a message means changing its rows here.
void OptionRefusalsTest::firstFault() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const auto result = cli::readInvocation(QStringList{"velmora-label"} + arguments, false);
    // The pointer leads into result, which must therefore stay a named variable. It is null when
    // the command line was accepted, and QVERIFY2 then leaves the test, naming the arguments,
    // before the message is read through it.
    const auto* error = std::get_if<cli::UsageError>(&result);
    QVERIFY2(error != nullptr, qPrintable(arguments.join(u' ')));
    QCOMPARE(error->message, message);
}

QTEST_GUILESS_MAIN(OptionRefusalsTest)
#include "tst_option_refusals.moc"
