#include "cli/stop_signals.h"

#include "platform/base/atomic_file.h"

#include <QByteArray>
#include <QCoreApplication>

#include <array>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace cli {

namespace {

// Made before any signal can come and only read in the handler, which can reach nothing else.
std::array<char, 512> stopLine{}; // NOLINT: read by a signal handler
std::size_t stopLineLength = 0;   // NOLINT: read by a signal handler

extern "C" void onStop(int signal) {
    platform::removeScratchFiles();
    // Nothing more can be done about a failed write to standard error here.
    [[maybe_unused]] const ssize_t written =
        ::write(STDERR_FILENO, stopLine.data(), stopLineLength);
    // The handler was reset to the default as it was called; the signal is blocked until the
    // handler returns, and then ends the program as if it had never been caught.
    ::raise(signal);
}

} // namespace

void removeScratchFilesOnStop() {
    const QByteArray line =
        QCoreApplication::translate("StopSignals",
                                    "velmora-label: stopped by a signal; the labels being "
                                    "written were removed, those already written are whole\n")
            .toLocal8Bit()
            .left(static_cast<qsizetype>(stopLine.size()));
    std::memcpy(stopLine.data(), line.constData(), static_cast<std::size_t>(line.size()));
    stopLineLength = static_cast<std::size_t>(line.size());
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = onStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace cli
