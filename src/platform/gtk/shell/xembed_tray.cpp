/*
 * Answers whether the X selection named for the default screen's tray has an owner, either once or
 * as a state kept current. The watch subscribes to XFixes selection events on the root window, and
 * a GDK filter then asks the server again and reports only a changed answer. Off X11 the answer
 * stays false and nothing is watched.
 */
#include "platform/gtk/shell/xembed_tray.h"

#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <string>

namespace vantarel::gtkshell {

bool xembedTrayPresent() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    const int screen = gdk_x11_screen_get_screen_number(gdk_display_get_default_screen(display));
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    // True creates no atom: None means no client has ever used the name, so nobody can own it.
    const Atom selection = XInternAtom(x, name.c_str(), True);
    return selection != None && XGetSelectionOwner(x, selection) != None;
}

XEmbedTrayWatch::XEmbedTrayWatch(std::function<void(bool)> changed)
    : changed_(std::move(changed)) {
    display_ = gdk_display_get_default();
    if (!display_ || !GDK_IS_X11_DISPLAY(display_)) return;
    Display* x = GDK_DISPLAY_XDISPLAY(display_);
    const int screen = gdk_x11_screen_get_screen_number(gdk_display_get_default_screen(display_));
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    // False creates the atom if needed, so watching can start before the first tray does. Screen 0
    // gives _NET_SYSTEM_TRAY_S0.
    selection_ = XInternAtom(x, name.c_str(), False);
    int errorBase = 0;
    if (XFixesQueryExtension(x, &fixesEventBase_, &errorBase)) {
        // Owner changes and an owner's end come as events, without polling.
        XFixesSelectSelectionInput(x, DefaultRootWindow(x), selection_,
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        gdk_window_add_filter(nullptr, &XEmbedTrayWatch::onEvent, this);
    } else {
        // Every X server of note has XFixes; without it the state is read once.
        fixesEventBase_ = -1;
    }
    // Read after subscribing, so an owner change in between still arrives as an event.
    present_ = ownerExists();
}

XEmbedTrayWatch::~XEmbedTrayWatch() {
    // The base is -1 whenever the constructor added no filter.
    if (fixesEventBase_ >= 0) gdk_window_remove_filter(nullptr, &XEmbedTrayWatch::onEvent, this);
}

bool XEmbedTrayWatch::ownerExists() const {
    // Zero after an early return from the constructor, when `display_` may be null or not X11.
    if (!selection_) return false;
    return XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display_), selection_) != 0;
}

GdkFilterReturn XEmbedTrayWatch::onEvent(GdkXEvent* xevent, GdkEvent*, gpointer data) {
    auto* self = static_cast<XEmbedTrayWatch*>(data);
    const auto* event = static_cast<XEvent*>(xevent);
    // The server assigns extension event numbers at run time, hence the base.
    if (event->type != self->fixesEventBase_ + XFixesSelectionNotify) return GDK_FILTER_CONTINUE;
    const auto* notify = reinterpret_cast<const XFixesSelectionNotifyEvent*>(event);
    if (notify->selection != self->selection_) return GDK_FILTER_CONTINUE;
    // Asked again rather than read off the event: a new owner may already
    // have replaced the one whose end this reports.
    const bool present = self->ownerExists();
    // One tray directly replacing another leaves this true, so `changed_` stays quiet.
    if (present != self->present_) {
        self->present_ = present;
        if (self->changed_) self->changed_(present);
    }
    return GDK_FILTER_CONTINUE;
}

}  // namespace vantarel::gtkshell
