/*
 * Draws a short text as a square icon and converts the result for two consumers, a D-Bus pixmap
 * list and a GdkPixbuf. Pango and cairo draw into a premultiplied surface, which is then copied
 * into IconImage as straight-alpha bytes. Both converters start from those bytes, so neither deals
 * with cairo's row padding or the machine's byte order. The pixbuf conversion indexes `argb` by
 * `size`, so the two must agree.
 */
#include "platform/gtk/shell/icon_render.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

namespace vantarel::gtkshell {

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Adding half the alpha rounds to nearest: channel 64 at alpha 128 gives (16320 + 64) / 128 = 128.
// The clamp covers a channel larger than its alpha, and zero alpha would divide by zero.
std::uint8_t unpremultiply(std::uint8_t channel, std::uint8_t alpha) {
    if (alpha == 0) return 0;
    return static_cast<std::uint8_t>(std::min(255, (channel * 255 + alpha / 2) / alpha));
}

}  // namespace

IconImage renderTitleIcon(const std::string& text, int size) {
    IconImage image;
    image.size = size;
    // Zeroed at full size up front, so the early return below still yields a valid transparent
    // image.
    image.argb.assign(static_cast<std::size_t>(size) * size * 4, 0);

    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
    // Cairo reports failure through the surface's status and does not return null, so testing the
    // pointer would miss it.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return image;
    std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));

    GObjectPtr<PangoLayout> layout(pango_cairo_create_layout(cr.get()));
    PangoFontDescription* font = pango_font_description_from_string("Sans");
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    pango_layout_set_text(layout.get(), text.c_str(), -1);

    // Fit the drawn pixels (ink), not the line box, into the square.
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout.get(), &ink, nullptr);
    // Blank text has no ink, and the scale below would divide by zero.
    if (ink.width > 0 && ink.height > 0) {
        // Ink of 40 x 20 in a size of 32 gives min(0.8, 1.6) = 0.8, drawn 32 x 16 with offsets 0
        // and 8. The transforms act on the drawing in reverse order: ink corner to the origin,
        // scale, then centre.
        const double scale = std::min(double(size) / ink.width, double(size) / ink.height);
        cairo_translate(cr.get(), (size - ink.width * scale) / 2, (size - ink.height * scale) / 2);
        cairo_scale(cr.get(), scale, scale);
        cairo_translate(cr.get(), -ink.x, -ink.y);
        cairo_set_source_rgb(cr.get(), 0.2, 0.2, 0.2);  // for monochrome fallbacks
        pango_cairo_show_layout(cr.get(), layout.get());
    }
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(surface.get());

    // Cairo keeps premultiplied pixels as native-endian 32-bit words.
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < size; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < size; ++x) {
            const std::uint32_t pixel = row[x];
            // Shifting the whole word finds alpha in the top byte on either endianness.
            const std::uint8_t a = pixel >> 24;
            std::uint8_t* out = &image.argb[(static_cast<std::size_t>(y) * size + x) * 4];
            out[0] = a;
            out[1] = unpremultiply((pixel >> 16) & 0xff, a);
            out[2] = unpremultiply((pixel >> 8) & 0xff, a);
            out[3] = unpremultiply(pixel & 0xff, a);
        }
    }
    return image;
}

GVariant* pixmapVariant(const std::vector<IconImage>& images) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    for (const auto& image : images) {
        GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, image.argb.data(),
                                                    image.argb.size(), 1);
        // The `@ay` takes the finished byte array as it is. The list returned below is a floating
        // reference, which the call that consumes it takes over.
        g_variant_builder_add(&builder, "(ii@ay)", image.size, image.size, bytes);
    }
    return g_variant_builder_end(&builder);
}

GObjectPtr<GdkPixbuf> pixbufFromIcon(const IconImage& image) {
    GObjectPtr<GdkPixbuf> pixbuf(
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.size, image.size));
    if (!pixbuf) return pixbuf;
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    for (int y = 0; y < image.size; ++y) {
        for (int x = 0; x < image.size; ++x) {
            const std::uint8_t* in = &image.argb[(static_cast<std::size_t>(y) * image.size + x) * 4];
            // Rows are found by the pixbuf's own stride, which may exceed size * 4.
            guchar* out = pixels + y * stride + x * 4;
            out[0] = in[1];
            out[1] = in[2];
            out[2] = in[3];
            out[3] = in[0];
        }
    }
    return pixbuf;
}

}  // namespace vantarel::gtkshell
