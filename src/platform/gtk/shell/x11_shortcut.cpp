// The global shortcut: a passive key grab on the X11 root window.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <cstdio>
#include <vector>

#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/shell/key_codes.h"
#include "platform/gtk/shell/shell.h"
#include "settings/chord.h"

namespace vantarel::gtkshell {

namespace {

// Longer than any auto-repeat delay a desktop offers.
constexpr Time kRepeatGapMs = 3000;

struct ModifierMasks {
    unsigned super = Mod4Mask;
    unsigned alt = Mod1Mask;
};

// Which of Mod1..Mod5 carry Super and Alt on this server (Mod4 and Mod1 on
// nearly every keymap, but the keymap decides).
ModifierMasks readModifierMasks(Display* display) {
    ModifierMasks masks;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map) return masks;
    bool superFound = false, altFound = false;
    for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
            if (!code) continue;
            const KeySym sym = XkbKeycodeToKeysym(display, code, 0, 0);
            if (!superFound && (sym == XK_Super_L || sym == XK_Super_R)) {
                masks.super = 1u << modifier;
                superFound = true;
            }
            if (!altFound && (sym == XK_Alt_L || sym == XK_Alt_R)) {
                masks.alt = 1u << modifier;
                altFound = true;
            }
        }
    }
    XFreeModifiermap(map);
    return masks;
}

// Super+Shift with every combination of the other modifiers: the locks
// (Caps, Num, Scroll, whichever ModN they sit on) must not defeat the
// shortcut, and extra held modifiers (Control, Alt, AltGr) must not either.
std::vector<unsigned> grabVariants(unsigned required) {
    const unsigned all = ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask |
                         Mod4Mask | Mod5Mask;
    std::vector<unsigned> others;
    for (unsigned bit = 1; bit <= Mod5Mask; bit <<= 1)
        if ((all & bit) && !(required & bit)) others.push_back(bit);
    std::vector<unsigned> variants;
    for (unsigned subset = 0; subset < (1u << others.size()); ++subset) {
        unsigned mods = required;
        for (std::size_t i = 0; i < others.size(); ++i)
            if (subset & (1u << i)) mods |= others[i];
        variants.push_back(mods);
    }
    return variants;
}

class ShortcutGrab final : public platform::MonitorToken {
public:
    ShortcutGrab(GdkDisplay* display, const platform::Chord& chord,
                 std::function<void(const platform::KeyEvent&)> handler)
        : display_(GDK_DISPLAY(g_object_ref(display))),
          xdisplay_(GDK_DISPLAY_XDISPLAY(display)),
          root_(DefaultRootWindow(xdisplay_)),
          rootWindow_(GDK_WINDOW(g_object_ref(gdk_get_default_root_window()))),
          masks_(readModifierMasks(xdisplay_)),
          chord_(chord),
          keycode_(keycodeForCode(chord.code)),
          handler_(std::move(handler)) {
        // Held keys then repeat presses without synthetic releases, so a
        // press while the key is down is a repeat.
        XkbSetDetectableAutoRepeat(xdisplay_, True, nullptr);
        gdk_window_add_filter(rootWindow_.get(), &ShortcutGrab::filter, this);
    }

    ~ShortcutGrab() override {
        gdk_window_remove_filter(rootWindow_.get(), &ShortcutGrab::filter, this);
        ungrab();
    }

    // What the server said about the grab.
    platform::ShortcutStatus grab() {
        using State = platform::ShortcutStatus::State;
        const std::string text = chordText(chord_);
        if (!keycode_) return {State::Taken, "The key of " + text + " is not on this keyboard."};
        int refused = 0;
        const auto variants = grabVariants(requiredMask());
        for (unsigned mods : variants) {
            // A trap per variant: BadAccess (another client holds that
            // combination) arrives asynchronously and would otherwise go to
            // the default handler, which ends the program.
            gdk_x11_display_error_trap_push(display_.get());
            XGrabKey(xdisplay_, keycode_, mods, root_, False, GrabModeAsync, GrabModeAsync);
            if (gdk_x11_display_error_trap_pop(display_.get()) == 0) grabbed_.push_back(mods);
            else ++refused;
        }
        if (!refused) return {State::Active};
        // Half a shortcut (working only with Num Lock off, say) would look
        // like a broken one: all or nothing.
        ungrab();
        std::fprintf(stderr,
                     "vantarel: the global shortcut %s is held by another program "
                     "(%d of %zu modifier combinations refused)\n",
                     text.c_str(), refused, variants.size());
        return {State::Taken, "Another program already uses " + text + ".", "",
                platform::ShortcutStatus::Cause::ChordTaken};
    }

private:
    unsigned requiredMask() const {
        unsigned mask = 0;
        if (chord_.modifiers & platform::kModifierShift) mask |= ShiftMask;
        if (chord_.modifiers & platform::kModifierControl) mask |= ControlMask;
        if (chord_.modifiers & platform::kModifierOption) mask |= masks_.alt;
        if (chord_.modifiers & platform::kModifierCommand) mask |= masks_.super;
        return mask;
    }

    void ungrab() {
        if (grabbed_.empty()) return;
        gdk_x11_display_error_trap_push(display_.get());
        for (unsigned mods : grabbed_) XUngrabKey(xdisplay_, keycode_, mods, root_);
        gdk_x11_display_error_trap_pop_ignored(display_.get());
        XFlush(xdisplay_);
        grabbed_.clear();
    }

    static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data) {
        auto* self = static_cast<ShortcutGrab*>(data);
        auto* event = static_cast<XEvent*>(native);
        if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
        if (self->grabbed_.empty() || event->xkey.keycode != self->keycode_)
            return GDK_FILTER_CONTINUE;
        if (event->type == KeyRelease) {
            self->keyDown_ = false;
            return GDK_FILTER_REMOVE;
        }
        platform::KeyEvent key;
        key.code = self->chord_.code;
        key.modifiers = self->modifiers(event->xkey.state);
        // Repeats come every few tens of milliseconds; a press long after the
        // last one means its release went elsewhere (another client grabbed
        // the keyboard meanwhile), so it is a fresh press.
        const Time sinceLast = event->xkey.time - self->lastPress_;
        key.isRepeat = self->keyDown_ && sinceLast < kRepeatGapMs;
        self->keyDown_ = true;
        self->lastPress_ = event->xkey.time;
        // The handler may release this token; keep the callable alive and
        // touch nothing of `self` after it.
        auto handler = self->handler_;
        if (handler) handler(key);
        return GDK_FILTER_REMOVE;
    }

    std::uint32_t modifiers(unsigned state) const {
        std::uint32_t result = 0;
        if (state & ShiftMask) result |= platform::kModifierShift;
        if (state & ControlMask) result |= platform::kModifierControl;
        if (state & masks_.alt) result |= platform::kModifierOption;
        if (state & masks_.super) result |= platform::kModifierCommand;
        return result;
    }

    GObjectPtr<GdkDisplay> display_;
    Display* xdisplay_;
    Window root_;
    GObjectPtr<GdkWindow> rootWindow_;
    ModifierMasks masks_;
    platform::Chord chord_;
    unsigned keycode_;
    std::function<void(const platform::KeyEvent&)> handler_;
    std::vector<unsigned> grabbed_;
    bool keyDown_ = false;
    Time lastPress_ = 0;
};

}  // namespace

std::unique_ptr<platform::MonitorToken> grabX11Shortcut(
    const platform::Chord& chord, std::function<void(const platform::KeyEvent&)> handler,
    std::function<void(const platform::ShortcutStatus&)> status) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    auto grab = std::make_unique<ShortcutGrab>(display, chord, std::move(handler));
    const auto result = grab->grab();
    if (status) status(result);
    return grab;
}

}  // namespace vantarel::gtkshell
