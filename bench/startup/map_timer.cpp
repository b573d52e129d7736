// Starts a program and reports the milliseconds from the start to the mapping of its first
// top-level window on the X display and to the first frame painted into it, then ends it:
// map_timer RUNS PROGRAM [ARGS...]
// Prints one line per run: "MAPPED PAINTED". Without a window manager the top-level is a child
// of the root window, so SubstructureNotify on the root sees its MapNotify. The toolkit maps
// its windows without a background, so until the program draws, the window's area shows the
// root's; the server must be started with a black root (Xvfb -br) and the first painted frame is
// the first moment a row across the window's middle holds anything but black. The row is read
// back every 0.2 ms, which also bounds the figure's resolution.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool anythingDrawn(Display* display, int x, int y, unsigned width) {
    XImage* row =
        XGetImage(display, DefaultRootWindow(display), x, y, width, 1, AllPlanes, ZPixmap);
    if (row == nullptr) {
        return false;
    }
    bool drawn = false;
    for (unsigned i = 0; i < width && !drawn; ++i) {
        drawn = (XGetPixel(row, static_cast<int>(i), 0) & 0xFFFFFFU) != 0;
    }
    XDestroyImage(row);
    return drawn;
}

struct Times {
    double mapped = -1;
    double painted = -1;
};

Times runOnce(Display* display, char** argv) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    Times times;
    Window mapped = 0;
    while (times.mapped < 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            times.mapped = millisecondsSince(start);
            mapped = event.xmap.window;
        }
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, mapped, &attributes) != 0 && attributes.width > 0) {
        const int screenWidth = DisplayWidth(display, DefaultScreen(display));
        const int left = attributes.x < 0 ? 0 : attributes.x;
        const int right = attributes.x + attributes.width > screenWidth
                              ? screenWidth
                              : attributes.x + attributes.width;
        const int middle = attributes.y + attributes.height / 2;
        while (times.painted < 0 && millisecondsSince(start) < 10'000) {
            if (anythingDrawn(display, left, middle, static_cast<unsigned>(right - left))) {
                times.painted = millisecondsSince(start);
            } else {
                usleep(200);
            }
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return times;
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
        const Times times = runOnce(display, argv + 2);
        std::printf("%.1f %.1f\n", times.mapped, times.painted);
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
