// Bringing the program's windows to the front: presenting with the time or
// the focus token that lets them take the focus, and telling whether one of
// them has it.
#include <gtk/gtk.h>

#include <algorithm>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "platform/gtk/gtk_rest.h"
#include "platform/gtk/gtk_webview.h"
#include "platform/gtk/gtk_windows.h"

namespace vantarel::gtk {

// Asking for the focus names the seat the request comes from (on Wayland
// GTK uses the default seat unchecked); with no seat there is no focus to
// give, and showing is all there is to do.
void GtkWindowImpl::present(guint32 time) {
    if (seatOf(window_)) {
        gtk_window_present_with_time(widget(), time);
    } else {
        gtk_widget_show(window_);
    }
}

// How long a compositor may take to give the focus for a token.
constexpr guint kTokenGraceMs = 500;

void GtkWindowImpl::makeKeyAndOrderFront() {
#ifdef GDK_WINDOWING_X11
    // Mapped again, a window is placed anew by the window manager: back
    // where it was instead.
    if (!isVisible() && lastFrame_ && GDK_IS_X11_DISPLAY(gtk_widget_get_display(window_)))
        gtk_window_move(widget(), lastFrame_->x, lastFrame_->y);
#endif
    const bool spendsToken = system_.activationTokenHeld;
    system_.activationTokenHeld = false;
#ifdef GDK_WINDOWING_WAYLAND
    // A Wayland compositor raises a window already on screen only for a
    // focus token, but focuses one newly mapped: with no token to spend and
    // none of our windows active, the window is mapped anew.
    const bool wayland = GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(window_));
    if (wayland && isVisible() && !isSheet_ && !spendsToken && !system_.anyWindowActive())
        gtk_widget_hide(window_);
#endif
    windowShown();
    gtk_widget_show_all(window_);
    guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    // A real timestamp, so the window manager lets a window shown from the
    // tray, the hotkey or a second start take the focus.
    GdkWindow* gdkWindow = gtk_widget_get_window(window_);
    if (gdkWindow && GDK_IS_X11_WINDOW(gdkWindow)) time = gdk_x11_get_server_time(gdkWindow);
#endif
    present(time);
    focusContent();
#ifdef GDK_WINDOWING_WAYLAND
    // A token the compositor does not honour (one it never granted, a stale
    // one) leaves the window behind the others, and nothing tells us: not in
    // front after a while, it is mapped anew as with no token.
    if (wayland && spendsToken && !isSheet_ && seatOf(window_)) {
        if (tokenCheck_) g_source_remove(tokenCheck_);
        tokenCheck_ = g_timeout_add(kTokenGraceMs, onTokenCheck, this);
    }
#endif
}

gboolean GtkWindowImpl::onTokenCheck(gpointer self) {
    auto* window = static_cast<GtkWindowImpl*>(self);
    window->tokenCheck_ = 0;
    if (window->isVisible() && !window->system_.anyWindowActive()) window->makeKeyAndOrderFront();
    return G_SOURCE_REMOVE;
}

void GtkWindowImpl::focusContent() {
    GtkWidget* content = view_ ? view_->madeWidget() : nullptr;
    if (content && gtk_widget_get_toplevel(content) == window_) gtk_widget_grab_focus(content);
}

void GtkWindowSystem::focusContentOf(GtkWindow* window) {
    for (auto* each : windows_)
        if (each->widget() == window && each->isVisible()) each->makeKeyAndOrderFront();
}

#ifdef GDK_WINDOWING_X11
// Whether the X input focus is in `window`. While a key grab is active (the
// global shortcut's own press) GTK reports the window inactive, but the
// focus has not moved.
static bool focusWithin(Display* display, ::Window ours);

static bool hasX11Focus(GtkWidget* window) {
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow)) return false;
    // The window holding the focus may go while we walk up from it: its
    // BadWindow must not end the program.
    GdkDisplay* gdkDisplay = gdk_window_get_display(gdkWindow);
    gdk_x11_display_error_trap_push(gdkDisplay);
    const bool within = focusWithin(GDK_WINDOW_XDISPLAY(gdkWindow), GDK_WINDOW_XID(gdkWindow));
    return gdk_x11_display_error_trap_pop(gdkDisplay) == 0 && within;
}

static bool focusWithin(Display* display, ::Window ours) {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The focus may sit on a child of the toplevel: walk up to the root.
    for (int depth = 0; focus > PointerRoot && depth < 32; ++depth) {
        if (focus == ours) return true;
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, focus, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (parent == root) return false;
        focus = parent;
    }
    return false;
}
#endif

bool GtkWindowSystem::anyWindowActive() const {
    return std::any_of(windows_.begin(), windows_.end(), [](GtkWindowImpl* window) {
        if (!window->isVisible()) return false;
        if (gtk_window_is_active(window->widget())) return true;
#ifdef GDK_WINDOWING_X11
        return hasX11Focus(GTK_WIDGET(window->widget()));
#else
        return false;
#endif
    });
}

}  // namespace vantarel::gtk
