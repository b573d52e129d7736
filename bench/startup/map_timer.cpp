// Starts a program and reports the milliseconds from the start to the mapping of its first
// top-level window on the X display, then ends it: map_timer RUNS PROGRAM [ARGS...]
// Prints one line per run. Without a window manager the top-level is a child of the root window,
// so SubstructureNotify on the root sees its MapNotify.
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double runOnce(Display* display, char** argv) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    double elapsed = -1;
    while (elapsed < 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            elapsed =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return elapsed;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: map_timer RUNS PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    // A server that has just started may not take connections for a moment.
    Display* display = nullptr;
    for (int attempt = 0; attempt < 40 && display == nullptr; ++attempt) {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            usleep(50 * 1000);
        }
    }
    if (display == nullptr) {
        std::fputs("map_timer: cannot open the X display\n", stderr);
        return 1;
    }
    const int runs = std::atoi(argv[1]);
    for (int i = 0; i < runs; ++i) {
        std::printf("%.1f\n", runOnce(display, argv + 2));
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
