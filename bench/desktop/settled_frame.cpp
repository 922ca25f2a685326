/*
 * Takes the window's picture, presses the key, then follows X damage events, copying the damaged
 * rectangles into `shown` and keeping those that changed a pixel as time-stamped frames. When the
 * wait ends, `shown` is the settled picture. The kept patches are then replayed over the earlier
 * picture to find the first frame close enough to it. One monotonic clock stamps all times, so
 * they can be subtracted from each other.
 */
#include "settled_frame.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {
long long nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    // Row by row and unchecked: callers must keep x and y inside the picture.
    uint32_t& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
};

struct Patch {
    int x, y, w, h;
    std::vector<uint32_t> px;
};

struct Frame {
    long long at;
    std::vector<Patch> patches;
};

// Only the low 24 bits are kept, so what a visual puts above the colour cannot make equal pixels
// differ.
bool readRect(Display* display, Window window, int x, int y, int w, int h, std::vector<uint32_t>& out) {
    XImage* image = XGetImage(display, window, x, y, w, h, AllPlanes, ZPixmap);
    if (!image) return false;
    out.resize(static_cast<size_t>(w) * h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out[static_cast<size_t>(j) * w + i] = XGetPixel(image, i, j) & 0xffffff;
    XDestroyImage(image);
    return true;
}

// The right and bottom edges are outside, so a default mask of zero size covers nothing.
bool masked(const MaskRect& m, int x, int y) {
    return x >= m.x && x < m.x + m.w && y >= m.y && y < m.y + m.h;
}

// The damaged rectangles, clipped to the window, read back; false when none
// of their pixels differs from `shown` (a repaint of the same picture).
bool readDamage(Display* display, Window window, Damage damage, XserverRegion parts, Picture& shown,
                const MaskRect& mask, Frame& frame) {
    // Moves all damage gathered so far into `parts` and empties it. This comes before the pixels
    // are read, so a change landing during the read counts as new damage.
    XDamageSubtract(display, damage, None, parts);
    int count = 0;
    XRectangle* rects = XFixesFetchRegion(display, parts, &count);
    bool changed = false;
    for (int r = 0; r < count; ++r) {
        int x = rects[r].x, y = rects[r].y, w = rects[r].width, h = rects[r].height;
        // Clipping moves the edge and shortens the side: x = -5, w = 20 becomes x = 0, w = 15.
        if (x < 0) { w += x; x = 0; }
        if (y < 0) { h += y; y = 0; }
        if (x + w > shown.w) w = shown.w - x;
        if (y + h > shown.h) h = shown.h - y;
        if (w <= 0 || h <= 0) continue;
        Patch p{x, y, w, h, {}};
        if (!readRect(display, window, x, y, w, h, p.px)) continue;
        // Must run before the copy below, which would make every pixel equal. The first difference
        // ends the comparison for all later rectangles too.
        for (int j = 0; j < h && !changed; ++j)
            for (int i = 0; i < w && !changed; ++i)
                if (!masked(mask, x + i, y + j) && shown.at(x + i, y + j) != p.px[static_cast<size_t>(j) * w + i])
                    changed = true;
        // Masked pixels are copied as well. A frame dropped as unchanged differs only under the
        // mask, so the replay misses nothing that is counted.
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) shown.at(x + i, y + j) = p.px[static_cast<size_t>(j) * w + i];
        frame.patches.push_back(std::move(p));
    }
    if (rects) XFree(rects);
    return changed;
}
}  // namespace

SettledFrame followKey(Display* display, Window window, Damage damage, int damageEvent,
                       bool (*press)(Display*, const std::string&), const std::string& chord,
                       int quietMs, int capMs, MaskRect mask) {
    SettledFrame out;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    Picture before{attributes.width, attributes.height, {}};
    // what is damaged now belongs to the picture before the key
    XDamageSubtract(display, damage, None, None);
    // Read after the damage is cleared: a change in between is in this picture and reported again,
    // which the comparison then finds unchanged.
    if (!readRect(display, window, 0, 0, before.w, before.h, before.px)) return out;
    Picture shown = before;
    XserverRegion parts = XFixesCreateRegion(display, nullptr, 0);
    std::vector<Frame> frames;
    out.sent = nowNs();
    if (!press(display, chord)) return out;
    const long long cap = out.sent + capMs * 1000000LL;
    long long last = out.sent;
    for (;;) {
        const long long now = nowNs();
        // With quietMs 300, capMs 2000 and a last change at 1900 ms, the wait ends at 2000, not
        // 2200.
        const long long until = std::min(cap, last + quietMs * 1000000LL);
        if (now >= until) break;
        // Events may already sit in Xlib's queue, where poll on the socket would not see them.
        if (!XPending(display)) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            // Rounded up: with 0.4 ms left a timeout of 0 would spin, so it waits 1 ms.
            poll(&fd, 1, static_cast<int>((until - now) / 1000000 + 1));
            if (!XPending(display)) continue;
        }
        XEvent e;
        XNextEvent(display, &e);
        if (e.type != damageEvent + XDamageNotify) continue;
        Frame frame{nowNs(), {}};
        if (readDamage(display, window, damage, parts, shown, mask, frame)) {
            last = frame.at;
            frames.push_back(std::move(frame));
        }
    }
    XFixesDestroyRegion(display, parts);
    // settled: `shown` now. Replay the frames from `before`, keeping the
    // count of pixels that still differ from it.
    Picture cur = before;
    long differ = 0;
    for (int y = 0; y < before.h; ++y)
        for (int x = 0; x < before.w; ++x)
            if (!masked(mask, x, y) && before.at(x, y) != shown.at(x, y)) ++differ;
    out.changed = differ;
    out.frames = static_cast<int>(frames.size());
    // The times stay 0 when the picture ends as it began, even if frames were counted on the way.
    if (!differ || frames.empty()) return out;
    out.first = frames.front().at;
    out.settled = frames.back().at;
    for (const Frame& f : frames) {
        for (const Patch& p : f.patches) {
            for (int j = 0; j < p.h; ++j) {
                for (int i = 0; i < p.w; ++i) {
                    const int x = p.x + i, y = p.y + j;
                    if (masked(mask, x, y)) continue;
                    const uint32_t v = p.px[static_cast<size_t>(j) * p.w + i];
                    // Adjusts the count by one only when a pixel starts or stops matching, so
                    // overlapping patches are not counted twice.
                    const bool was = cur.at(x, y) != shown.at(x, y), now = v != shown.at(x, y);
                    differ += static_cast<long>(now) - static_cast<long>(was);
                    cur.at(x, y) = v;
                }
            }
        }
        // With 1000 changed pixels this stops at 100 or fewer; with 9 it needs 0, as 1 * 10 > 9.
        if (differ * 10 <= out.changed) {
            out.end = f.at;
            break;
        }
    }
    return out;
}
