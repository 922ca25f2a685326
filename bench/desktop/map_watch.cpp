// Reports when an X window is mapped and unmapped, stamped with
// CLOCK_MONOTONIC (the clock of Python's time.monotonic_ns), one line each:
// "map <ns>" / "unmap <ns>". Prints "ready" once it is listening.
// map_watch <window id>
#include <X11/Xlib.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {
long long nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: map_watch <window id>\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "map_watch: no display\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        const long long at = nowNs();
        if (event.type == MapNotify) std::printf("map %lld\n", at);
        else if (event.type == UnmapNotify) std::printf("unmap %lld\n", at);
        else if (event.type == DestroyNotify) break;
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
