// Drives a real pointer drag over one X window and tells when each step is
// on the screen. Reads commands on standard input, one a line, coordinates
// in the window's own pixels:
//   "down X Y" / "move X Y" / "up X Y"   then any number of " ; x y =RRGGBB"
//                                        or " ; x y !RRGGBB" conditions, or
//                                        " ; damage" (any drawing since)
// For each it writes "sent <ns>" just before the XTest event (a press and a
// release first move the pointer there), then "drawn <ns>" for the first
// look at the window (after each XDamage report, and every 2 ms besides)
// where every condition holds: the pixel at x, y is (=) or is not (!) within
// 24 of the colour in each channel; "timeout" after 5 s. A command with no
// conditions is answered at once with "drawn". Stamps are CLOCK_MONOTONIC
// (Python's time.monotonic_ns). Prints "ready" once it is listening.
// drag_watch <window id>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "x_watch.h"

namespace {
using vantarel::bench::nowNs;

struct Condition {
    int x = 0, y = 0;
    bool equal = true;
    unsigned long colour = 0;
};

bool near(unsigned long a, unsigned long b) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
        if (d > 24 || d < -24) return false;
    }
    return true;
}

bool holds(Display* display, Window window, const std::vector<Condition>& conditions) {
    for (const Condition& c : conditions) {
        XImage* image = XGetImage(display, window, c.x, c.y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        if (near(pixel, c.colour) != c.equal) return false;
    }
    return true;
}

// The window's origin on the screen, for XTest's screen coordinates.
void origin(Display* display, Window window, int& x, int& y) {
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
}

// Runs one command; false if it cannot be read.
bool run(Display* display, Window window, const std::string& line) {
    std::istringstream parts(line);
    std::string verb;
    int x = 0, y = 0;
    if (!(parts >> verb >> x >> y)) return false;
    std::vector<Condition> conditions;
    bool wantDamage = false;
    for (std::string semicolon; parts >> semicolon;) {
        Condition c;
        std::string colour;
        if (semicolon != ";") return false;
        if (parts >> std::ws && parts.peek() == 'd') {
            std::string word;
            parts >> word;
            if (word != "damage") return false;
            wantDamage = true;
            continue;
        }
        if (!(parts >> c.x >> c.y >> colour) || colour.size() != 7) return false;
        c.equal = colour[0] == '=';
        c.colour = std::strtoul(colour.c_str() + 1, nullptr, 16);
        conditions.push_back(c);
    }
    int ox = 0, oy = 0;
    origin(display, window, ox, oy);
    const int screen = DefaultScreen(display);
    int damageEvent = 0, error = 0;
    XDamageQueryExtension(display, &damageEvent, &error);
    XSync(display, False);
    // reports already queued came before the event was sent
    while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
    }
    std::printf("sent %lld\n", nowNs());
    std::fflush(stdout);
    XTestFakeMotionEvent(display, screen, ox + x, oy + y, CurrentTime);
    if (verb == "down") XTestFakeButtonEvent(display, 1, True, CurrentTime);
    else if (verb == "up") XTestFakeButtonEvent(display, 1, False, CurrentTime);
    else if (verb != "move") return false;
    XFlush(display);
    const long long deadline = nowNs() + 5'000'000'000LL;
    const int fd = ConnectionNumber(display);
    bool damaged = false;
    while (!(damaged || !wantDamage) || !holds(display, window, conditions)) {
        if (nowNs() > deadline) {
            std::printf("timeout\n");
            std::fflush(stdout);
            return true;
        }
        if (!XPending(display)) {
            pollfd fds{fd, POLLIN, 0};
            poll(&fds, 1, 2);
        }
        // every damage report so far is one reason to look again
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == damageEvent + XDamageNotify) damaged = true;
        }
    }
    std::printf("drawn %lld\n", nowNs());
    std::fflush(stdout);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drag_watch <window id>\n");
        return 2;
    }
    Display* display = vantarel::bench::openDisplay("drag_watch");
    if (!display) return 1;
    XSetErrorHandler(vantarel::bench::ignoreErrors);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor) ||
        !XDamageQueryExtension(display, &event, &error)) {
        std::fprintf(stderr, "drag_watch: no XTest or no XDamage\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    // Reported on every change, so each report wakes the look above.
    XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        if (line.empty()) continue;
        if (!run(display, window, line)) {
            std::printf("error %s\n", line.c_str());
            std::fflush(stdout);
        }
    }
    XCloseDisplay(display);
    return 0;
}
