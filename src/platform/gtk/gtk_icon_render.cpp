/*
 * Turns an icon source into something drawable, and images into PNG bytes. findIcon() picks one
 * lookup by the source's kind and fills either the icon or the image of its result, or neither
 * when no application is found. pngFromImage() decodes stored bytes and passes the result on to
 * pngFromPixbuf(), which scales where needed and encodes. Failures to decode or encode come back
 * as an empty string, not as an error.
 */
#include "platform/gtk/gtk_icon_render.h"

#include <gio/gdesktopappinfo.h>

#include <algorithm>

#include "platform/gtk/gtk_app_lookup.h"
#include "platform/gtk/gtk_favicons.h"

namespace vantarel::gtk {
namespace {

using Kind = platform::IconSource::Kind;

GObjectPtr<GIcon> themed(std::initializer_list<const char*> names) {
    std::vector<const char*> list(names);
    // The length of -1 below makes GLib read up to a null entry, so the list must end with one.
    // The names stand in order of preference.
    list.push_back(nullptr);
    return GObjectPtr<GIcon>(g_themed_icon_new_from_names(const_cast<char**>(list.data()), -1));
}

GObjectPtr<GIcon> applicationIcon(const platform::IconSource& source) {
    for (const auto& step : source.programs) {
        if (step.kind == platform::LaunchStep::Kind::Process) continue;
        GObjectPtr<GAppInfo> app = applicationFor(step);
        if (!app) continue;
        if (GIcon* icon = g_app_info_get_icon(app.get()))
            return GObjectPtr<GIcon>(G_ICON(g_object_ref(icon)));
        // An installed application without an icon ends the search here, so later steps are not
        // tried.
        return themed({"application-x-executable"});
    }
    return {};
}

GObjectPtr<GIcon> fileTypeIcon(const std::string& path) {
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    // Points into memory that info owns, so info has to outlive the last use below.
    const char* known = info ? g_file_info_get_content_type(info.get()) : nullptr;
    // A file that is not there (yet) shows the type its name says.
    GCharPtr guessed(known ? nullptr : g_content_type_guess(path.c_str(), nullptr, 0, nullptr));
    return GObjectPtr<GIcon>(g_content_type_get_icon(known ? known : guessed.get()));
}

}  // namespace

GObjectPtr<GIcon> genericWebIcon() { return themed({"applications-internet", "web-browser", "text-html"}); }

FoundIcon findIcon(const platform::IconSource& source, FaviconStore& favicons, int pixels) {
    FoundIcon found;
    switch (source.kind) {
    case Kind::Application:
        found.icon = applicationIcon(source);
        break;
    case Kind::FileType:
        found.icon = fileTypeIcon(source.target);
        break;
    case Kind::Site:
        if (auto image = favicons.iconFor(source.target, pixels)) found.image = std::move(*image);
        if (found.image.empty()) found.icon = genericWebIcon();
        break;
    }
    return found;
}

std::string pngFromPixbuf(GdkPixbuf* pixbuf, int pixels) {
    if (!pixbuf || pixels <= 0) return {};
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    if (width <= 0 || height <= 0) return {};
    GObjectPtr<GdkPixbuf> sized;
    // The longer side becomes the wanted size and the shorter keeps the ratio, rounded and held to
    // at least 1. A 64 by 32 image at 48 has scale 0.75 and becomes 48 by 24; for 300 by 2 the
    // height comes to 0.32, which rounds to 0 and is raised to 1.
    if (std::max(width, height) != pixels) {
        const double scale = static_cast<double>(pixels) / std::max(width, height);
        sized.reset(gdk_pixbuf_scale_simple(pixbuf, std::max(1, static_cast<int>(width * scale + 0.5)),
                                            std::max(1, static_cast<int>(height * scale + 0.5)),
                                            GDK_INTERP_BILINEAR));
        if (!sized) return {};
        pixbuf = sized.get();
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr)) return {};
    // Copied by size, since PNG data holds zero bytes that would end a C string early.
    std::string png(buffer, size);
    g_free(buffer);
    return png;
}

std::string pngFromImage(const std::string& image, int pixels) {
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    // Drawn at the size shown: a vector image sharp, a bitmap scaled once.
    g_signal_connect(loader.get(), "size-prepared",
                     G_CALLBACK(+[](GdkPixbufLoader* self, int width, int height, gpointer data) {
                         const int want = GPOINTER_TO_INT(data);
                         if (width <= 0 || height <= 0) return;
                         const double scale = static_cast<double>(want) / std::max(width, height);
                         gdk_pixbuf_loader_set_size(self, std::max(1, static_cast<int>(width * scale + 0.5)),
                                                    std::max(1, static_cast<int>(height * scale + 0.5)));
                     }),
                     GINT_TO_POINTER(pixels));
    const bool written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(image.data()),
                                                 image.size(), nullptr);
    // Closed even after a failed write, because a loader has to be closed before its last
    // reference goes; that is why both results are tested only afterwards.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    if (!written || !closed) return {};
    // The loader owns this pixbuf, so it is used before the loader goes out of scope. It may be
    // null, which pngFromPixbuf() answers with an empty string.
    return pngFromPixbuf(gdk_pixbuf_loader_get_pixbuf(loader.get()), pixels);
}

}  // namespace vantarel::gtk
