// A job's title as the print server keeps it: without control characters, and within its 255
// bytes of UTF-8 without a character cut in two.

#include "label/jobs/job_title.h"

#include <QTest>

class JobTitleTest : public QObject {
    Q_OBJECT

private slots:
    void titleIsWhatTheServerKeeps_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        // One byte each in UTF-8, leaving two bytes free: too few for any of the three endings
        // tried below.
        const QString a253(253, u'a');
        QTest::newRow("as given") << "Door labels"
                                  << "Door labels";
        QTest::newRow("control characters dropped")
            << QString("Door\tlabels\r\n\x7f") + QChar(0x85) << "Doorlabels";
        QTest::newRow("255 bytes") << QString(255, u'a') << QString(255, u'a');
        QTest::newRow("256 bytes") << QString(256, u'a') << QString(255, u'a');
        // The newline is dropped rather than counted, so all 255 letters stay.
        QTest::newRow("a control character past 255 bytes")
            << QString(255, u'a') + u'\n' << QString(255, u'a');
        // 86 × 3 = 258 bytes is too long; 85 × 3 = 255 fits exactly.
        QTest::newRow("Japanese, three bytes each")
            << QString(86, QChar(0x3042)) << QString(85, QChar(0x3042));
        QTest::newRow("a character across the limit") << a253 + QChar(0x3042) << a253;
        // One character of four bytes but two QString units; both units must go, as half a pair is
        // no character.
        QTest::newRow("a pair of surrogates across the limit")
            << a253 + QString::fromUtf8("\xf0\x9f\x93\xa6") << a253;
        // The letter alone would fit at 254 bytes, but its two-byte mark brings 256, so both are
        // dropped together.
        QTest::newRow("a letter and its mark across the limit")
            << a253 + QString::fromUtf8("e\xcc\x81") << a253;
    }
    void titleIsWhatTheServerKeeps() {
        QFETCH(const QString, given);
        QFETCH(const QString, kept);
        const QString fitted = label::jobs::fittedJobTitle(given);
        QCOMPARE(fitted, kept);
        // Measured in UTF-8, since QString's own size counts UTF-16 units.
        QVERIFY(fitted.toUtf8().size() <= label::jobs::maxJobTitleBytes);
    }
};

QTEST_GUILESS_MAIN(JobTitleTest)
#include "tst_job_title.moc"
