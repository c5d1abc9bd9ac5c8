// Starts a program on the X display and tells, as an outside X client sees it, when its first
// top-level window was mapped and when its first painted frame showed: the window's area is
// grabbed every few milliseconds until it is no longer of one colour (a window not yet painted
// shows its background alone). Times are in milliseconds from just before the program's start.
// The program's own standard error passes through; it is left to end by itself (the probes end
// once they have reported), and killed if it has not after 30 seconds.
// Usage: frame_watch [--every MS] PROGRAM [ARGS...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process id the window's owner set on it (_NET_WM_PID); 0 when it set none.
long pid_of(Display* display, Window window) {
    const Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None) return 0;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) != Success) {
        return 0;
    }
    long pid = 0;
    if (data && items == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

// True when the window shows more than one colour: something has been painted in it.
bool painted(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
        return false;
    }
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool more = false;
    for (int y = 0; y < image->height && !more; y += 2) {
        for (int x = 0; x < image->width; x += 2) {
            if (XGetPixel(image, x, y) != first) {
                more = true;
                break;
            }
        }
    }
    XDestroyImage(image);
    return more;
}

int quiet_errors(Display*, XErrorEvent*) { return 0; }  // a window gone between two requests

}  // namespace

int main(int argc, char** argv) {
    int every_ms = 5;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--every") == 0) {
        every_ms = std::atoi(argv[2]);
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: frame_watch [--every MS] PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "frame_watch: no X display\n");
        return 2;
    }
    XSetErrorHandler(quiet_errors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        std::perror("frame_watch: exec");
        _exit(127);
    }
    if (child < 0) {
        std::perror("frame_watch: fork");
        return 2;
    }

    // The first window of the program's own mapped on the root.
    Window window = None;
    double mapped_ms = -1;
    while (window == None) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.override_redirect) continue;
            const long pid = pid_of(display, event.xmap.window);
            if (pid != 0 && pid != child) continue;
            window = event.xmap.window;
            mapped_ms = ms_since(start);
            break;
        }
        if (window != None) break;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "frame_watch: the program ended before any window was mapped\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    double painted_ms = -1;
    while (ms_since(start) < 30000) {
        if (painted(display, window)) {
            painted_ms = ms_since(start);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(every_ms));
    }
    std::printf("seen_mapped_ms %.1f\nseen_painted_ms %.1f\n", mapped_ms, painted_ms);
    std::fflush(stdout);
    XCloseDisplay(display);

    for (int waited = 0; waited < 3000; ++waited) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return painted_ms < 0 ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 1;
}
