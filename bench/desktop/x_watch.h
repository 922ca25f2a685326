#pragma once
// What the X watchers share: their clock and their display.
#include <X11/Xlib.h>
#include <time.h>

#include <cstdio>

namespace vantarel::bench {

// CLOCK_MONOTONIC, the clock of Python's time.monotonic_ns.
inline long long nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// The default display; nothing, said on standard error under `tool`'s name,
// where there is none.
inline Display* openDisplay(const char* tool) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) std::fprintf(stderr, "%s: no display\n", tool);
    return display;
}

// For watchers whose requests can race the window's own changes: a failed
// request is tried again on the next look.
inline int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace vantarel::bench
