// Starts a program and says how long it took until a window of the given title was on the
// X screen (mapped and viewable): the display is looked at every 10 ms. Prints milliseconds.
//
//   window_poller TITLE TIMEOUT_MS PROGRAM [ARGUMENTS...]
//
// Exit 0 when the window came, 1 on time-out, 2 on wrong usage or no display.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

bool viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool titled(Display* display, Window window, const char* title) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return false;
    const bool same = std::strcmp(name, title) == 0;
    XFree(name);
    return same;
}

// Top-level windows are children of the root, or of a frame a window manager made.
bool findWindow(Display* display, Window parent, const char* title, int depth) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return false;
    bool found = false;
    for (unsigned k = 0; k < count && !found; ++k)
        found = (titled(display, children[k], title) && viewable(display, children[k])) ||
                (depth > 0 && findWindow(display, children[k], title, depth - 1));
    if (children)
        XFree(children);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: window_poller TITLE TIMEOUT_MS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const char* title = argv[1];
    const auto timeout = std::chrono::milliseconds(std::atoi(argv[2]));
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_poller: cannot open the display\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[3], argv + 3);
        std::perror("window_poller: exec");
        _exit(127);
    }
    bool found = false;
    auto now = start;
    while (!found && now - start < timeout) {
        found = findWindow(display, DefaultRootWindow(display), title, 2);
        now = std::chrono::steady_clock::now();
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (!found) {
        std::fprintf(stderr, "window_poller: no window \"%s\" within %lld ms\n", title,
                     static_cast<long long>(timeout.count()));
        return 1;
    }
    std::printf("%.1f\n", std::chrono::duration<double, std::milli>(now - start).count());
    return 0;
}
