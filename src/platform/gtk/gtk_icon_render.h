#pragma once
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <string>

#include "platform/gtk/glib_ptr.h"
#include "platform/icons.h"

namespace vantarel::gtk {

class FaviconStore;

// What stands for an icon source before it is drawn: an icon of the theme
// (or a file) to look up, or an image as a browser stored it.
struct FoundIcon {
    GObjectPtr<GIcon> icon;
    std::string image;
};

// Off the main thread: GIO's application and file type lookups and the
// browsers' databases only. An application that is not installed gives
// nothing; a site no browser has an icon for gives the generic web icon.
FoundIcon findIcon(const platform::IconSource& source, FaviconStore& favicons, int pixels);

// The icon for pages on the web in general.
GObjectPtr<GIcon> genericWebIcon();

// An image of any type gdk-pixbuf reads (PNG, ICO, SVG...), as a PNG of
// `pixels` square, its shape kept; empty when it cannot be read.
std::string pngFromImage(const std::string& image, int pixels);
std::string pngFromPixbuf(GdkPixbuf* pixbuf, int pixels);

}  // namespace vantarel::gtk
