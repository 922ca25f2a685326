// Reports when a window's pixels first show a drawn board group, sampled
// from the X server: "mapped <ns>" once the window is viewable, then
// "painted <ns>" for the first sample in which the rectangle (inside the
// first group's list) is at least half dark (a drawn group on the light
// board) with at least 1% light pixels (its link titles).
// Stamps are CLOCK_MONOTONIC (Python's time.monotonic_ns).
// paint_watch <window title> <x> <y> <w> <h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "x_watch.h"

namespace {
using vantarel::bench::nowNs;

Window findByTitle(Display* display, Window under, const char* title) {
    char* name = nullptr;
    if (XFetchName(display, under, &name) && name) {
        const bool same = std::strcmp(name, title) == 0;
        XFree(name);
        if (same) return under;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = findByTitle(display, children[i], title);
    if (children) XFree(children);
    return found;
}

bool showsGroup(XImage* image) {
    long dark = 0, light = 0;
    const long total = static_cast<long>(image->width) * image->height;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = XGetPixel(image, x, y) & 0xffffff;
            const int sum = static_cast<int>((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
            if (sum < 3 * 0x70) ++dark;
            if (sum > 3 * 0xb0) ++light;
        }
    }
    return dark * 2 >= total && light * 100 >= total;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: paint_watch <window title> <x> <y> <w> <h>\n");
        return 2;
    }
    Display* display = vantarel::bench::openDisplay("paint_watch");
    if (!display) return 1;
    XSetErrorHandler(vantarel::bench::ignoreErrors);
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const unsigned w = std::strtoul(argv[4], nullptr, 10), h = std::strtoul(argv[5], nullptr, 10);
    std::printf("ready\n");
    std::fflush(stdout);
    const long long deadline = nowNs() + 180'000'000'000LL;
    const timespec pause{0, 2'000'000};
    Window window = 0;
    bool mapped = false;
    while (nowNs() < deadline) {
        if (!window) window = findByTitle(display, DefaultRootWindow(display), argv[1]);
        XWindowAttributes attributes{};
        if (window && XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable) {
            if (!mapped) {
                std::printf("mapped %lld\n", nowNs());
                std::fflush(stdout);
                mapped = true;
            }
            XImage* image = XGetImage(display, window, x, y, w, h, AllPlanes, ZPixmap);
            if (image) {
                const bool done = showsGroup(image);
                XDestroyImage(image);
                if (done) {
                    std::printf("painted %lld\n", nowNs());
                    XCloseDisplay(display);
                    return 0;
                }
            }
        }
        nanosleep(&pause, nullptr);
    }
    std::fprintf(stderr, "paint_watch: no painted group before the deadline\n");
    XCloseDisplay(display);
    return 1;
}
