// Watches one X window and presses keys for the figures, so a figure's start
// is not a new process. Every line it writes is stamped with CLOCK_MONOTONIC
// (the clock of Python's time.monotonic_ns):
//   "map <ns>" / "unmap <ns>"        the X server's MapNotify / UnmapNotify
//   "focusin <ns>" / "focusout <ns>"  the input focus entering or leaving the
//                                    window or one of its children
//   "drawn <ns>"                     the window's contents changing (XDamage;
//                                    once per change, the damage taken away)
//   "sent <ns>"                      just before the first key of a chord
//   "frames <sent> <first> <end> <settled> <pixels> <count>"
//                                    a followed key (settled_frame.h): the
//                                    stamps of its first changed frame, its
//                                    end point and its last change, 0 for none
// It reads commands on standard input, one a line: "key super+shift+l" presses
// the chord through XTest and releases it in reverse order; "frames <chord>
// <quiet ms> <cap ms> [<mask x> <y> <w> <h>]" presses it and follows the
// window's picture until it settles.
// Prints "ready" once it is listening. map_watch <window id>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "settled_frame.h"
#include "x_watch.h"

namespace {
using vantarel::bench::nowNs;

KeySym keysymOf(const std::string& name) {
    if (name == "super") return XK_Super_L;
    if (name == "shift") return XK_Shift_L;
    if (name == "ctrl") return XK_Control_L;
    if (name == "alt") return XK_Alt_L;
    return XStringToKeysym(name.c_str());
}

bool pressChord(Display* display, const std::string& chord) {
    std::vector<KeyCode> codes;
    std::istringstream names(chord);
    for (std::string name; std::getline(names, name, '+');) {
        const KeyCode code = XKeysymToKeycode(display, keysymOf(name));
        if (!code) return false;
        codes.push_back(code);
    }
    std::printf("sent %lld\n", nowNs());
    std::fflush(stdout);
    for (const KeyCode code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    XFlush(display);
    return true;
}

// Focus moves that say where the keyboard now goes, not pointer or grab noise.
bool realFocusChange(const XFocusChangeEvent& e) {
    return (e.mode == NotifyNormal || e.mode == NotifyWhileGrabbed) && e.detail != NotifyPointer &&
           e.detail != NotifyPointerRoot && e.detail != NotifyDetailNone;
}

struct Watched {
    Window window;
    Damage damage;
    int damageEvent;
};

void followFrames(Display* display, const Watched& w, const std::string& args) {
    std::istringstream in(args);
    std::string chord;
    int quiet = 0, cap = 0;
    MaskRect mask;
    in >> chord >> quiet >> cap;
    if (!(in >> mask.x >> mask.y >> mask.w >> mask.h)) mask = MaskRect{};
    const SettledFrame f = followKey(display, w.window, w.damage, w.damageEvent, pressChord, chord, quiet, cap, mask);
    std::printf("frames %lld %lld %lld %lld %ld %d\n", f.sent, f.first, f.end, f.settled, f.changed, f.frames);
    std::fflush(stdout);
}

// One line of standard input; false at its end.
bool handleInput(Display* display, const Watched& watched, std::string& pending) {
    char buffer[256];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(got));
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (line.rfind("frames ", 0) == 0) followFrames(display, watched, line.substr(7));
        else if (line.rfind("key ", 0) == 0 && !pressChord(display, line.substr(4))) {
            std::printf("error no key for %s\n", line.c_str() + 4);
            std::fflush(stdout);
        }
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: map_watch <window id>\n");
        return 2;
    }
    Display* display = vantarel::bench::openDisplay("map_watch");
    if (!display) return 1;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "map_watch: no XTest\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    XSelectInput(display, window, StructureNotifyMask | FocusChangeMask);
    int damageEvent = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &error)) {
        std::fprintf(stderr, "map_watch: no XDamage\n");
        return 1;
    }
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string pending;
    bool input = true;
    for (;;) {
        if (!XPending(display)) {
            pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            poll(fds, input ? 2 : 1, -1);
            if (input && (fds[1].revents & (POLLIN | POLLHUP)))
                input = handleInput(display, Watched{window, damage, damageEvent}, pending);
            if (!XPending(display)) continue;
        }
        XEvent e;
        XNextEvent(display, &e);
        const long long at = nowNs();
        if (e.type == MapNotify) std::printf("map %lld\n", at);
        else if (e.type == UnmapNotify) std::printf("unmap %lld\n", at);
        else if (e.type == FocusIn && realFocusChange(e.xfocus)) std::printf("focusin %lld\n", at);
        else if (e.type == FocusOut && realFocusChange(e.xfocus)) std::printf("focusout %lld\n", at);
        else if (e.type == damageEvent + XDamageNotify) {
            XDamageSubtract(display, damage, None, None);
            std::printf("drawn %lld\n", at);
        } else if (e.type == DestroyNotify) break;
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
