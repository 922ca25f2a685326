#pragma once
#include <gtk/gtk.h>

namespace vantarel::gtk {

// Repaints all of `toplevel` each time the window system reports it mapped,
// and once more a moment later. A window whose map-time expose was lost
// (a busy window manager or tray host at login) otherwise only repaints the
// areas its web view damages, and stays blank until hidden and shown.
void repaintWholeWindowOnMap(GtkWidget* toplevel);

}  // namespace vantarel::gtk
