// Which option a mistyped name is answered with: the slips people make at a keyboard, each
// counted as one, and no guess beyond the slips a name of its length is allowed.
#include "cli/nearest_option.h"

#include <QTest>

namespace {

// The renderer's long options, and its one-letter ones, which are never guessed.
const QStringList options{"allow-outside",
                          "background",
                          "batch",
                          "copies",
                          "crop-marks",
                          "editor-texts",
                          "encoding",
                          "first",
                          "force",
                          "format",
                          "gap",
                          "help",
                          "jobs",
                          "label-size",
                          "labels",
                          "landscape",
                          "left-margin",
                          "line1",
                          "line2",
                          "line3",
                          "list-templates",
                          "margin",
                          "no-turn",
                          "number",
                          "offset",
                          "out-dir",
                          "outline",
                          "output",
                          "parents",
                          "pitch",
                          "print",
                          "print-option",
                          "quiet",
                          "scale",
                          "scale-to",
                          "sheet",
                          "strict",
                          "template",
                          "title",
                          "top-margin",
                          "version",
                          "o",
                          "h",
                          "v"};

} // namespace

// Table-driven: each test slot runs once per row of the slot named like it with _data appended, so
// a slip or a refusal is added as a row, not as code. Every row goes against the whole options
// list above, so an option added there that lies near a typed name here can change what a row
// gets.
class NearestOptionTest : public QObject {
    Q_OBJECT

private slots:
    // The rows stay within the slips their length allows, so each must get exactly one name. The
    // limit goes by the length of what was typed, not of the option meant: "tmplate" has seven
    // letters and so one slip, though "template" has eight.
    void eachSlipCountsOnce_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("meant");
        QTest::newRow("a letter dropped") << "bakground" << QStringList{"background"};
        QTest::newRow("a letter dropped, short") << "tmplate" << QStringList{"template"};
        QTest::newRow("a letter added") << "backgroumnd" << QStringList{"background"};
        QTest::newRow("a letter added, short") << "outputt" << QStringList{"output"};
        QTest::newRow("a letter changed") << "templete" << QStringList{"template"};
        QTest::newRow("a letter changed, short") << "quiat" << QStringList{"quiet"};
        QTest::newRow("two neighbours swapped") << "tempalte" << QStringList{"template"};
        // A name of four to seven letters is allowed one slip: counted as two, a swap is lost.
        QTest::newRow("two neighbours swapped, short") << "tilte" << QStringList{"title"};
        QTest::newRow("the first two swapped") << "qiuet" << QStringList{"quiet"};
        QTest::newRow("the last two swapped") << "outupt" << QStringList{"output"};
        // Twelve characters with the hyphen, so three slips are allowed. The two swaps, ir for ri
        // and tp for pt, cost two; at two slips a swap they would cost four and the guess would be
        // lost.
        QTest::newRow("two swaps in a long name") << "pirnt-otpion" << QStringList{"print-option"};
        // Ten characters allow two slips, and the two swaps use up both.
        QTest::newRow("two swaps in ten letters") << "tpo-margni" << QStringList{"top-margin"};
        // Compared with case, all eight letters would differ from the option's.
        QTest::newRow("case aside") << "TEMPALTE" << QStringList{"template"};
    }
    void eachSlipCountsOnce() {
        QFETCH(const QString, typed);
        QFETCH(const QStringList, meant);
        // The whole list is compared, so a second name offered beside the right one fails the row
        // as much as a missing one.
        QCOMPARE(cli::nearestOptions(typed, options), meant);
    }

    // One slip in a name of four to seven letters, two in one of eight to eleven, three in a
    // longer one; one more is another word and gets no guess.
    void noGuessBeyondTheSlipsAllowed_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("meant");
        // Only the t of "batch" is missing. The next row needs two changes to reach the same name,
        // s to c and an added h, and gets an empty list.
        QTest::newRow("one slip in four letters") << "bach" << QStringList{"batch"};
        QTest::newRow("two slips in four letters") << "bats" << QStringList();
        QTest::newRow("one slip in seven letters") << "ouptput" << QStringList{"output"};
        QTest::newRow("two slips in seven letters") << "bakgrnd" << QStringList();
        // The c and the u of "background" are missing: two slips, just what eight letters allow.
        // The next row adds a second d, which makes three, while nine letters still allow two.
        QTest::newRow("two slips in eight letters") << "bakgrond" << QStringList{"background"};
        QTest::newRow("three slips in nine letters") << "bakgrondd" << QStringList();
        // Two swaps, ni for in and it for ti, and a doubled n make three slips, the most a name of
        // this length may have. One more n in the next row makes four.
        QTest::newRow("three slips in thirteen letters")
            << "prnit-opitonn" << QStringList{"print-option"};
        QTest::newRow("four slips in fourteen letters") << "prnit-opitonnn" << QStringList();
        // One change would turn x into o, h or v, but one-letter options are not offered as
        // guesses.
        QTest::newRow("a single letter") << "x" << QStringList();
        // Names shorter than four letters get a guess too: two letters still allow one slip, here
        // the dropped a. In the next row "jb" lacks both the o and the s of "jobs" and gets none.
        QTest::newRow("two letters, one slip") << "gp" << QStringList{"gap"};
        QTest::newRow("two letters, two slips") << "jb" << QStringList();
    }
    void noGuessBeyondTheSlipsAllowed() {
        QFETCH(const QString, typed);
        QFETCH(const QStringList, meant);
        QCOMPARE(cli::nearestOptions(typed, options), meant);
    }

    // The typed name is given without its dashes; the message puts them before both the name and
    // the guess. Without a guess the sentence ends after the name, with no question.
    void messageNamesTheGuessOrNone_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("a swap") << "tempalte"
                                << "unknown option --tempalte; did you mean --template?";
        QTest::newRow("one slip too many") << "bats"
                                           << "unknown option --bats";
    }
    void messageNamesTheGuessOrNone() {
        QFETCH(const QString, typed);
        QFETCH(const QString, said);
        QCOMPARE(cli::unknownOptionMessage(typed, options), said);
    }
};

// A guiless main is enough, since the tests handle strings and need no display.
QTEST_GUILESS_MAIN(NearestOptionTest)
#include "tst_nearest_option.moc"
