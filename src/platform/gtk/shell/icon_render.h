#pragma once
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gtk/glib_ptr.h"

// The tray icon is the item's title (an emoji) drawn as text.
namespace vantarel::gtkshell {

struct IconImage {
    int size = 0;  // square: size x size pixels
    // Non-premultiplied ARGB, 4 bytes a pixel in the order A, R, G, B (the
    // network byte order StatusNotifierItem pixmaps use).
    std::vector<std::uint8_t> argb;
};

// `text` drawn centred and scaled to fit a size x size square, on a
// transparent background. An empty image (all transparent) when nothing of
// the text can be drawn.
IconImage renderTitleIcon(const std::string& text, int size);

// The SNI pixmap list a(iiay) of several images.
GVariant* pixmapVariant(const std::vector<IconImage>& images);

GObjectPtr<GdkPixbuf> pixbufFromIcon(const IconImage& image);

}  // namespace vantarel::gtkshell
