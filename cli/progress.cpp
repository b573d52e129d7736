/*
 * Shows how far a batch has come on one terminal line that is drawn over again and again.
 * progressText makes the text from the counts and the seconds passed, without any state, while
 * ProgressBar keeps the clock and remembers whether a line is on the screen. Other output to the
 * same terminal should come after interrupt(), which clears that line.
 */
#include "cli/progress.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace cli {

namespace {

constexpr int barWidth = 30;
constexpr double rateMeasuredFor = 1.0; // seconds before a time left means anything

QString clockTime(double seconds) {
    const auto whole = static_cast<qint64>(std::lround(seconds));
    // Minutes are not split into hours: 3725 seconds are written 62:05.
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QChar(u'0'));
}

QString bar(double share) {
    // The clamp keeps both lengths from going negative when more is read than the size promised.
    // The cast rounds down, so the bar is full only at a share of 1.
    const int filled = static_cast<int>(barWidth * std::clamp(share, 0.0, 1.0));
    return QStringLiteral("[%1%2]").arg(QString(filled, u'#'), QString(barWidth - filled, u'-'));
}

} // namespace

QString progressText(const label::batch::BatchProgress& progress, double seconds) {
    const auto done = static_cast<double>(progress.done);
    const double rate = seconds > 0.0 ? done / seconds : 0.0;
    // Bytes are a stand-by measure, used only while the rows are not counted and the input has a
    // known size.
    const bool sized = !progress.total && progress.inputSize > 0;
    double share = 0.0;
    if (progress.total) {
        // A batch of no rows counts as finished, which also avoids dividing by zero.
        share = *progress.total > 0 ? done / static_cast<double>(*progress.total) : 1.0;
    } else if (sized) {
        share = static_cast<double>(progress.bytesRead) / static_cast<double>(progress.inputSize);
    }
    QStringList parts;
    parts << (progress.total
                  ? QCoreApplication::translate("Progress", "%1/%2 rows")
                        .arg(progress.done)
                        .arg(*progress.total)
                  : QCoreApplication::translate("Progress", "%1 rows").arg(progress.done));
    parts << QCoreApplication::translate("Progress", "%1 labels/s").arg(static_cast<qint64>(rate));
    if (sized) {
        parts << QCoreApplication::translate("Progress", "%1% read")
                     .arg(static_cast<int>(100.0 * std::min(share, 1.0)));
    }
    // Reckoned from the rows left once they are counted, before that from the bytes left, which
    // run ahead of the rows done by a short queue only; from nothing for a pipe.
    const bool reckonable =
        progress.total ? *progress.total > progress.done : sized && progress.bytesRead > 0;
    if (reckonable && progress.done > 0 && seconds >= rateMeasuredFor) {
        // At 20 of 100 rows after 10 seconds the rate is 2, so 40 seconds are left; with a quarter
        // of the bytes read, 10 * 0.75 / 0.25 gives 30. The condition above keeps both divisors
        // above zero.
        const double left = progress.total
                                ? static_cast<double>(*progress.total - progress.done) / rate
                                : seconds * (1.0 - std::min(share, 1.0)) / share;
        parts << QCoreApplication::translate("Progress", "%1 left").arg(clockTime(left));
    }
    const QString text = parts.join(QStringLiteral("  "));
    return progress.total || sized ? bar(share) + u' ' + text : text;
}

ProgressBar::ProgressBar(std::FILE* stream)
    : stream_(stream), enabled_(::isatty(::fileno(stream)) == 1) {
    clock_.start();
}

void ProgressBar::start() {
    clock_.restart();
}

ProgressBar::~ProgressBar() {
    // The messages that follow start on a clean line.
    interrupt();
}

void ProgressBar::interrupt() {
    // Nothing is written unless a line was drawn, so redirected output gets no control codes.
    if (drawn_) {
        std::fputs("\r\033[K", stream_);
        std::fflush(stream_);
        drawn_ = false;
    }
}

void ProgressBar::show(const label::batch::BatchProgress& progress) {
    if (!enabled_) {
        return;
    }
    const double seconds = static_cast<double>(clock_.elapsed()) / 1000.0;
    const QString line = QStringLiteral("\r\033[K") + progressText(progress, seconds);
    std::fputs(line.toUtf8().constData(), stream_);
    std::fflush(stream_);
    drawn_ = true;
}

} // namespace cli
