// The on-screen end point of a keystroke, read from the X server: the
// window's picture before the key, every change XDamage reports after it
// (only the damaged rectangles are read back), and the picture once no
// pixel has changed for a while. The end point is the first frame within
// 10% of the settled change: of the pixels the key changed in the end, at
// most a tenth still differ from the settled picture. Changes inside `mask`
// (a caret, say) are not counted.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <string>

struct MaskRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct SettledFrame {
    long long sent = 0;       // just before the key went out (CLOCK_MONOTONIC ns)
    long long first = 0;      // the first frame that changed a pixel, 0 when none did
    long long end = 0;        // the first frame within 10% of the settled change
    long long settled = 0;    // the last frame that changed a pixel
    long changed = 0;         // pixels the key changed once settled
    int frames = 0;           // frames that changed a pixel
};

// Presses `chord` (via `press`, which stamps nothing) and follows the window
// until no pixel changed for `quietMs`, or `capMs` after the key.
SettledFrame followKey(Display* display, Window window, Damage damage, int damageEvent,
                       bool (*press)(Display*, const std::string&), const std::string& chord,
                       int quietMs, int capMs, MaskRect mask);
