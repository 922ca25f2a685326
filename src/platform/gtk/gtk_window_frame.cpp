// Where windows are: their frames, the monitors and the pointer.
#include <gtk/gtk.h>

#include <algorithm>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "platform/gtk/gtk_windows.h"

namespace vantarel::gtk {
namespace {

// After the last step of a drag or resize: one write per move, not per step.
constexpr guint kSettleMs = 400;

// A null display gives false, since the type check accepts null; canPlaceWindows passes the
// default display without testing it.
bool isX11(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
    return GDK_IS_X11_DISPLAY(display);
#else
    (void)display;
    return false;
#endif
}

}  // namespace

// While the window is hidden this answers from lastFrame_, the place last set or remembered;
// without one it asks GTK even then. The corner is that of the outer frame, but the size leaves
// out the window manager's borders, which decorations() reports separately.
platform::Rect GtkWindowImpl::frame() const {
    if (!gtk_widget_get_mapped(window_) && lastFrame_) return *lastFrame_;
    platform::Rect out;
    // The frame's corner with the default (north-west) gravity.
    gtk_window_get_position(widget(), &out.x, &out.y);
    gtk_window_get_size(widget(), &out.width, &out.height);
    return out;
}

// The position policy is cleared first, or a centring asked for by center() could override the
// move when the window is shown. Keeping the frame lets a window not yet mapped report it from
// frame().
void GtkWindowImpl::setFrame(const platform::Rect& frame) {
    gtk_window_set_position(widget(), GTK_WIN_POS_NONE);
    gtk_window_move(widget(), frame.x, frame.y);
    gtk_window_resize(widget(), frame.width, frame.height);
    lastFrame_ = frame;
}

void GtkWindowImpl::setSize(platform::Size size) {
    gtk_window_resize(widget(), size.width, size.height);
}

std::optional<platform::Size> GtkWindowImpl::decorations() const {
    GdkWindow* gdkWindow = gtk_widget_get_window(window_);
    if (!gtk_widget_get_mapped(window_) || !gdkWindow) return lastDecorations_;
    GdkRectangle outer;
    gdk_window_get_frame_extents(gdkWindow, &outer);
    int width = 0, height = 0;
    gtk_window_get_size(widget(), &width, &height);
    // An outer frame of 810 by 640 around a window of 800 by 600 gives 10 by 40. Extents smaller
    // than the window count as no decoration, not as a negative size.
    return platform::Size{std::max(0, outer.width - width), std::max(0, outer.height - height)};
}

void GtkWindowImpl::onFrameSettled(std::function<void()> settled) {
    settled_ = std::move(settled);
    if (application_) return;
    // The program may end with a move still settling: told before it does.
    application_ = g_application_get_default();
    if (application_) g_signal_connect(application_, "shutdown", G_CALLBACK(onShutdown), this);
}

// Works only while the window is mapped, so callers run it before hiding. Being mapped also makes
// frame() and decorations() read live values instead of the remembered ones.
void GtkWindowImpl::rememberFrame() {
    if (!gtk_widget_get_mapped(window_)) return;
    lastFrame_ = frame();
    lastDecorations_ = decorations();
}

// With no timer running nothing is pending, so the callback is not called a second time for a move
// already reported.
void GtkWindowImpl::settleNow() {
    if (!settleTimer_) return;
    g_source_remove(settleTimer_);
    settleTimer_ = 0;
    rememberFrame();
    if (settled_) settled_();
}

gboolean GtkWindowImpl::onConfigure(GtkWidget*, GdkEventConfigure*, gpointer self) {
    auto* window = static_cast<GtkWindowImpl*>(self);
    if (!window->settled_) return FALSE;
    // Each step restarts the wait: steps at 0, 100 and 200 ms lead to one call at about 600 ms.
    if (window->settleTimer_) g_source_remove(window->settleTimer_);
    window->settleTimer_ = g_timeout_add(kSettleMs, onSettled, window);
    return FALSE;
}

gboolean GtkWindowImpl::onSettled(gpointer self) {
    auto* window = static_cast<GtkWindowImpl*>(self);
    // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten first; otherwise
    // settleNow or the destructor would try to remove a source that is gone.
    window->settleTimer_ = 0;
    window->rememberFrame();
    if (window->settled_) window->settled_();
    return G_SOURCE_REMOVE;
}

void GtkWindowImpl::onShutdown(GApplication*, gpointer self) {
    static_cast<GtkWindowImpl*>(self)->settleNow();
}

bool GtkWindowSystem::canPlaceWindows() const { return isX11(gdk_display_get_default()); }

std::vector<platform::Monitor> GtkWindowSystem::monitors() const {
    std::vector<platform::Monitor> out;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return out;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle area;
        // The work area leaves out panels and docks, so a window placed inside it is not covered
        // by them.
        gdk_monitor_get_workarea(monitor, &area);
        out.push_back({{area.x, area.y, area.width, area.height},
                       static_cast<bool>(gdk_monitor_is_primary(monitor))});
    }
    return out;
}

std::optional<platform::Point> GtkWindowSystem::pointer() const {
    GdkDisplay* display = gdk_display_get_default();
    // Only X11 tells where the pointer is outside our own windows.
    if (!display || !isX11(display)) return std::nullopt;
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* device = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!device) return std::nullopt;
    platform::Point at;
    gdk_device_get_position(device, nullptr, &at.x, &at.y);
    return at;
}

void GtkWindowSystem::copyToClipboard(const std::string& text) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    // The length is in bytes, not characters, which is what GTK expects for UTF-8 text.
    gtk_clipboard_set_text(gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD),
                           text.c_str(), static_cast<gint>(text.size()));
}

}  // namespace vantarel::gtk
