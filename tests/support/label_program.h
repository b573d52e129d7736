#pragma once

#include "tests/support/test_files.h"
#include "tests/support/velmora_test.h"

#include "label/batch/batch.h"
#include "label/batch/claimed_files.h"
#include "label/batch/csv.h"
#include "label/batch/label_order.h"
#include "label/batch/output_file.h"
#include "label/form/form1.h"
#include "label/render/label_layout.h"
#include "label/render/label_renderer.h"
#include "platform/draw/canvas.h"
#include "platform/draw/pictures.h"
#include "platform/window/picturebox.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <fcntl.h>
#include <new>
#include <set>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

using label::LabelTexts;

// What the suites that run velmora-label share: how they start it and what they hold its
// files and messages against.
namespace velmora_test::program {

using velmora_test::contents;
using velmora_test::writeFile;

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    QByteArray outBytes;
};

// How the program is started: under another command (a user, a limit), with what on its
// standard input, in the given locale whatever the test's own; `terminal` names a terminal to
// take its standard output instead of a pipe.
struct Launch {
    QStringList prefix{};
    QByteArray input{};
    QString program = QStringLiteral(VELMORA_LABEL_PROGRAM);
    QString lang = QStringLiteral("C");
    QString terminal{};
    QString errorTerminal{}; // takes its standard error instead of a pipe
};

inline Run runProgram(const QStringList& arguments, const QString& workingDirectory,
                      const Launch& launch = {}) {
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("LANG"), launch.lang);
    process.setProcessEnvironment(environment);
    if (!launch.terminal.isEmpty()) {
        process.setStandardOutputFile(launch.terminal);
    }
    if (!launch.errorTerminal.isEmpty()) {
        process.setStandardErrorFile(launch.errorTerminal);
    }
    const QString& program = launch.program;
    if (launch.prefix.isEmpty()) {
        process.start(program, arguments);
    } else {
        process.start(launch.prefix.front(),
                      launch.prefix.mid(1) + QStringList{program} + arguments);
    }
    process.write(launch.input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit) {
        qFatal("velmora-label did not finish: %s", qPrintable(process.errorString()));
    }
    const QByteArray out = process.readAllStandardOutput();
    return {process.exitCode(), QString::fromUtf8(out),
            QString::fromUtf8(process.readAllStandardError()), out};
}

// A terminal for the program to write to, and what it wrote there.
class Terminal {
public:
    Terminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            qFatal("cannot open a terminal: %s", std::strerror(errno));
        }
    }
    ~Terminal() { ::close(master_); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    QString name() const { return QString::fromLocal8Bit(::ptsname(master_)); }
    // Everything written so far.
    QByteArray written() {
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        QByteArray all;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(master_, buffer, sizeof buffer)) > 0) {
            all.append(buffer, got);
        }
        return all;
    }

private:
    int master_;
};

// Each way a save can fail, with words that only its own explanation uses.
const std::pair<QString, QString> saveFailureWords[] = {
    {"disk full", "The disk is full"},
    {"quota", "disk quota is used up"},
    {"file too large", "file-size limit"},
    {"read-only disk", "is on a read-only disk"},
    {"no permission", "You may not write in the folder"},
    {"name too long", "longer than the filesystem takes"},
    {"path is a folder", "There is a folder under that name"},
    {"input/output error", "disk reported an input/output error"},
    {"file busy", "The file is in use"},
    {"character not taken", "a character that the filesystem does not take"},
};

inline bool whole(const QString& label) {
    return QImage(label, "BMP").size() == QSize(284, 58);
}

// What the editor's 出力 writes after the user typed the texts, chose the background and
// pressed 更新.
inline QByteArray editorsFile(int background, const LabelTexts& texts, const QString& path) {
    label::Form1 form;
    form.Show();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        form.findChild<QLineEdit*>(QStringLiteral("Text%1").arg(i + 1))->setText(texts[i]);
    }
    form.findChild<QRadioButton*>(QStringLiteral("Option1(%1)").arg(background))->click();
    form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    platform::savePicture(form.findChild<platform::PictureBox*>("Picture1(5)")->image(), path);
    return contents(path);
}

// The texts the editor's boxes hold as it opens.
inline LabelTexts editorsStartupTexts() {
    label::Form1 form;
    LabelTexts held;
    for (std::size_t i = 0; i < held.size(); ++i) {
        held[i] = form.findChild<QLineEdit*>(QStringLiteral("Text%1").arg(i + 1))->text();
    }
    return held;
}

// What the editor's 出力 writes when the user only presses 更新 once it has opened.
inline QByteArray editorsStartupFile(const QString& path) {
    label::Form1 form;
    form.Show();
    form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    platform::savePicture(form.findChild<platform::PictureBox*>("Picture1(5)")->image(), path);
    return contents(path);
}

// The same drawing and writer without the window, for rows the editor cannot take (line breaks).
inline QByteArray rendererFile(int background, const LabelTexts& texts, const QString& path) {
    platform::Canvas canvas;
    label::drawLabel(canvas, label::backgroundPicture(background), texts);
    platform::savePicture(canvas.image(), path);
    return contents(path);
}

inline LabelTexts texts(const QString& number, const QString& line1, const QString& line2,
                        const QString& line3) {
    return {number, line1, line2, line3};
}

inline LabelTexts defaultsWith(label::TextItem item, const QString& text) {
    LabelTexts result = label::defaultTexts();
    label::textOf(result, item) = text;
    return result;
}

// One text given, the others left out, which makes them empty.
inline LabelTexts onlyWith(label::TextItem item, const QString& text) {
    LabelTexts result{};
    label::textOf(result, item) = text;
    return result;
}

inline QStringList textOptions(const LabelTexts& values) {
    return {"--number", values[0], "--line1", values[1],
            "--line2",  values[2], "--line3", values[3]};
}

inline QByteArray csvField(const QString& value) {
    return '"' + value.toUtf8().replace('"', "\"\"") + '"';
}

struct Expected {
    QString name;
    int background = 0;
    LabelTexts texts;
};
using ExpectedFiles = QList<Expected>;

inline std::set<int> failedLines(const QString& err) {
    static const QRegularExpression pattern(QStringLiteral("labels\\.csv:(\\d+): (?!warning: )"));
    std::set<int> lines;
    for (const auto& match : pattern.globalMatch(err)) {
        lines.insert(match.captured(1).toInt());
    }
    return lines;
}

const QString longLine = QString(75, u'W'); // far wider than the canvas
const QString japanese = QStringLiteral("品番 ラベル テスト");

constexpr QRgb fieldColour = qRgb(0x02, 0x01, 0x01);
constexpr QRgb stripeColour = qRgb(0xF7, 0xF3, 0xF0);

// Where an item's ink belongs, read off the artwork: the bar's full height, and across, the
// bar's inside on the rows of the item's em between a rounded end and the stripes.
inline QRect roomOnArtwork(const label::TextItemLayout& layout) {
    const QImage art = label::backgroundPicture(0).convertToFormat(QImage::Format_RGB32);
    const int originX = static_cast<int>(layout.x / 15);
    const int firstRow = static_cast<int>(std::floor(layout.y / 15));
    const int endRow = static_cast<int>(std::ceil(layout.y / 15 + layout.points * 96 / 72));
    int left = 0;
    int right = art.width();
    if (layout.item == label::TextItem::Number) {
        for (int y = firstRow; y < endRow; ++y) {
            int x = 0;
            while (art.pixel(x, y) == fieldColour) {
                ++x;
            }
            left = std::max(left, x);
        }
        right = originX;
        while (art.pixel(right, firstRow) != stripeColour) {
            ++right;
        }
    } else {
        left = originX;
        while (art.pixel(left - 1, firstRow) != stripeColour) {
            --left;
        }
        for (int y = firstRow; y < endRow; ++y) {
            int x = art.width();
            while (art.pixel(x - 1, y) == fieldColour) {
                --x;
            }
            right = std::min(right, x);
        }
    }
    return QRect(QPoint(left, 0), QPoint(right - 1, art.height() - 1));
}

// Where the canvas puts a text's ink when no edge clips it: each of its lines printed where
// the canvas would start it, on a black sheet much larger than a label with the label's
// origin moved in by whole pixels.
inline QRect inkOnOpenSheet(const label::TextItemLayout& layout, const QString& text) {
    constexpr int shift = 100;
    QImage sheet(1400, 400, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    platform::Canvas open(sheet);
    open.setForeColor(qRgb(255, 255, 255));
    open.setFontSize(layout.points);
    platform::Canvas label(label::backgroundPicture(0));
    label.setFontSize(layout.points);
    label.setCurrentX(layout.x);
    label.setCurrentY(layout.y);
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        open.setCurrentX(label.currentX() + shift * 15);
        open.setCurrentY(label.currentY() + shift * 15);
        open.print(line);
        label.print(line); // moves to where the next line starts
    }
    return velmora_test::changedArea(open.image(), sheet).translated(-shift, -shift);
}

// The warning the program should give for the item, computed from its ink and its room;
// empty when the ink stays inside.
inline QString expectedWarning(label::TextItem item, const QString& text) {
    const label::TextItemLayout& layout = label::textItems[static_cast<std::size_t>(item)];
    const QRect ink = inkOnOpenSheet(layout, text);
    const QRect room = roomOnArtwork(layout);
    const bool number = item == label::TextItem::Number;
    QStringList places;
    const auto add = [&places](int pixels, const char* where) {
        if (pixels > 0) {
            places << QStringLiteral("%1 px %2").arg(pixels).arg(QLatin1String(where));
        }
    };
    add(room.left() - ink.left(), number ? "into the rounded end" : "into the stripes");
    add(room.top() - ink.top(), "above the bar");
    add(ink.right() - room.right(), number ? "into the stripes" : "past the bar");
    add(ink.bottom() - room.bottom(), "below the bar");
    return places.isEmpty()
               ? QString()
               : QStringLiteral("%1 runs %2").arg(label::batch::itemKey(item), places.join(", "));
}

inline QStringList linesOf(const QString& text) {
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// The cases the editor saves a file for, to hold the program's bitmaps against.
inline void editorCases() {
    QTest::addColumn<int>("background");
    QTest::addColumn<LabelTexts>("texts");
    QTest::addColumn<bool>("omitTexts");
    using label::TextItem;
    QTest::newRow("nothing given: the bare background") << 0 << texts("", "", "", "") << true;
    QTest::newRow("all empty") << 0 << texts("", "", "", "") << false;
    for (int i = 0; i < label::backgroundCount; ++i) {
        QTest::addRow("background %d", i)
            << i << texts("123", "LINE ONE", "LINE TWO", "3") << false;
    }
    QTest::newRow("clipped long line") << 2 << defaultsWith(TextItem::Line2, longLine) << false;
    QTest::newRow("japanese") << 4 << texts("日本語", japanese, japanese, "全角　スペース")
                              << false;
    // Symbols no label face has, so the toolkit falls back to another face for them.
    QTest::newRow("japanese and symbols")
        << 1 << texts("★⚙", japanese + QStringLiteral(" ⚙♻✈"), QStringLiteral("→ ☃ 😀"), japanese)
        << false;
}

} // namespace velmora_test::program

Q_DECLARE_METATYPE(label::LabelTexts)
Q_DECLARE_METATYPE(velmora_test::program::ExpectedFiles)
Q_DECLARE_METATYPE(std::set<int>)
