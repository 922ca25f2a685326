// A sheet's size and place: its preferred size, cut to the work area of its
// parent's monitor, and on X11 centred on the parent without leaving that
// area (GTK's own centring keeps to the monitor, panels and all).
#include "platform/gtk/gtk_windows.h"

#include <algorithm>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace vantarel::gtk {

namespace {

// Left free around a sheet on each side of the work area.
constexpr int kMargin = 16;

GdkMonitor* monitorOf(GtkWindow* parent) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(parent));
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(parent));
    GdkMonitor* monitor = window ? gdk_display_get_monitor_at_window(display, window) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    return monitor;
}

// Where a `length` long span centred on `centre` starts, kept inside
// [start, start + room) as far as it fits.
int placed(int centre, int length, int start, int room) {
    const int want = centre - length / 2;
    return std::max(start, std::min(want, start + room - length));
}

}  // namespace

void GtkWindowImpl::fitSheet(GtkWindowImpl& parent) {
    GdkMonitor* monitor = monitorOf(parent.widget());
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // The window manager frames a sheet as it framed its parent; before the
    // parent was ever shown that is not known, and a frame is guessed.
    const platform::Size frame = parent.decorations().value_or(platform::Size{0, 32});
    const int roomWidth = std::max(1, area.width - 2 * kMargin - frame.width);
    const int roomHeight = std::max(1, area.height - 2 * kMargin - frame.height);
    GtkWindow* w = widget();
    int width = 0, height = 0;
    gtk_window_get_default_size(w, &width, &height);
    width = std::min(width, roomWidth);
    height = std::min(height, roomHeight);
    gtk_window_set_default_size(w, width, height);
    // A smaller minimum than asked where the screen has no room for it.
    gtk_widget_set_size_request(window_, std::min(minSize_.width, width),
                                std::min(minSize_.height, height));
#ifdef GDK_WINDOWING_X11
    if (!GDK_IS_X11_DISPLAY(gtk_widget_get_display(window_))) return;
    const int outerWidth = width + frame.width, outerHeight = height + frame.height;
    int centreX = area.x + area.width / 2, centreY = area.y + area.height / 2;
    if (parent.isVisible()) {
        const platform::Rect at = parent.frame();
        centreX = at.x + (at.width + frame.width) / 2;
        centreY = at.y + (at.height + frame.height) / 2;
    }
    gtk_window_set_position(w, GTK_WIN_POS_NONE);
    gtk_window_move(w, placed(centreX, outerWidth, area.x + kMargin, area.width - 2 * kMargin),
                    placed(centreY, outerHeight, area.y + kMargin, area.height - 2 * kMargin));
#endif
}

}  // namespace vantarel::gtk
