#include "platform/gtk/gtk_first_frame.h"

namespace vantarel::gtk {
namespace {

// Long enough for a window manager to finish reparenting and for the web
// process's first frame to arrive after the map.
constexpr guint kSecondRepaintMs = 250;

gboolean invalidateAll(gpointer data) {
    auto* toplevel = static_cast<GtkWidget*>(data);
    if (GdkWindow* window = gtk_widget_get_window(toplevel);
        window && gtk_widget_get_mapped(toplevel)) {
        gdk_window_invalidate_rect(window, nullptr, TRUE);
    }
    return G_SOURCE_REMOVE;
}

gboolean onMapEvent(GtkWidget* toplevel, GdkEvent*, gpointer) {
    // Each source holds the widget, so a window destroyed meanwhile is safe.
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, invalidateAll, g_object_ref(toplevel),
                    g_object_unref);
    g_timeout_add_full(G_PRIORITY_DEFAULT, kSecondRepaintMs, invalidateAll,
                       g_object_ref(toplevel), g_object_unref);
    return FALSE;
}

}  // namespace

void repaintWholeWindowOnMap(GtkWidget* toplevel) {
    static const char* const kWatched = "vantarel-repaint-on-map";
    if (g_object_get_data(G_OBJECT(toplevel), kWatched)) return;
    g_object_set_data(G_OBJECT(toplevel), kWatched, GINT_TO_POINTER(1));
    gtk_widget_add_events(toplevel, GDK_STRUCTURE_MASK);
    g_signal_connect(toplevel, "map-event", G_CALLBACK(onMapEvent), nullptr);
}

}  // namespace vantarel::gtk
