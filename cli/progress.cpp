#include "progress.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace cli {

namespace {

QString clockTime(qint64 seconds) {
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

} // namespace

ProgressBar::ProgressBar(std::FILE* stream)
    : stream_(stream), enabled_(::isatty(::fileno(stream)) == 1) {
    clock_.start();
}

ProgressBar::~ProgressBar() {
    // The messages that follow start on a clean line.
    interrupt();
}

void ProgressBar::interrupt() {
    if (drawn_) {
        std::fputs("\r\033[K", stream_);
        std::fflush(stream_);
        drawn_ = false;
    }
}

void ProgressBar::show(qint64 done, qint64 total) {
    if (!enabled_ || total <= 0) {
        return;
    }
    constexpr int width = 30;
    const int filled = static_cast<int>(width * std::min(done, total) / total);
    const double seconds = static_cast<double>(clock_.elapsed()) / 1000.0;
    const double rate = seconds > 0.0 ? done / seconds : 0.0;
    const QString left =
        rate > 0.0 ? clockTime(std::llround((total - done) / rate)) : QStringLiteral("-:--");
    const QString line = QStringLiteral("\r\033[K[%1%2] ")
                             .arg(QString(filled, u'#'), QString(width - filled, u'-')) +
                         QCoreApplication::translate("Progress", "%1/%2 rows  %3 labels/s  %4 left")
                             .arg(done)
                             .arg(total)
                             .arg(static_cast<qint64>(rate))
                             .arg(left);
    std::fputs(line.toUtf8().constData(), stream_);
    std::fflush(stream_);
    drawn_ = true;
}

} // namespace cli
