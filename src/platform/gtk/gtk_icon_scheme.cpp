#include "platform/gtk/gtk_icon_scheme.h"

#include <gtk/gtk.h>

#include "launch/icon_source.h"
#include "platform/gtk/gtk_favicons.h"
#include "platform/gtk/gtk_icon_render.h"

namespace vantarel::gtk {
namespace {

// Icons of a few kilobytes each: a big board's worth, then start again.
constexpr std::size_t kCachedIcons = 2048;

std::string keyOf(const platform::IconSource& source, int pixels) {
    std::string key = std::to_string(static_cast<int>(source.kind));
    key.append("\n").append(source.target);
    for (const auto& step : source.programs)
        key.append("\n").append(std::to_string(static_cast<int>(step.kind))).append(":").append(step.target);
    return key.append("\n@").append(std::to_string(pixels));
}

void answer(WebKitURISchemeRequest* request, GBytes* png) {
    if (!png) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No icon");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(png));
    webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(g_bytes_get_size(png)),
                                     "image/png");
}

}  // namespace

// One icon on its way: found off the main thread, looked up in the theme
// on it, drawn off it again.
struct IconScheme::Build {
    IconScheme* scheme;
    std::string key;
    platform::IconSource source;
    int cssSize;
    int scale;
    std::shared_ptr<FaviconStore> favicons;
    FoundIcon found;
    GtkIconInfo* info = nullptr;
    std::string png;
    ~Build() {
        if (info) g_object_unref(info);
    }
};

IconScheme::IconScheme()
    : favicons_(std::make_shared<FaviconStore>(g_get_home_dir(), g_get_user_config_dir())) {
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, std::string(kIconScheme).c_str(), onRequest, this,
                                           nullptr);
    // Not the network: served by the program, so a page may show it as it
    // shows its own data.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kIconScheme).c_str());
}

IconScheme& iconScheme() {
    // Lives as long as the process: WebKit holds a pointer to it.
    static IconScheme* scheme = new IconScheme();
    return *scheme;
}

void IconScheme::onRequest(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<IconScheme*>(self)->handle(request);
}

void IconScheme::handle(WebKitURISchemeRequest* request) {
    const auto asked = parseIconUrl(webkit_uri_scheme_request_get_uri(request));
    std::optional<platform::IconSource> source;
    if (asked && asked->kind == IconRequest::Kind::App) source = applicationIconSource(asked->id);
    if (asked && asked->kind == IconRequest::Kind::Link && lookup_) source = lookup_(asked->id);
    if (!source) {
        answer(request, nullptr);
        return;
    }
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const int scale = std::max(1, view ? gtk_widget_get_scale_factor(GTK_WIDGET(view)) : 1);
    const std::string key = keyOf(*source, asked->cssSize * scale);
    if (auto cached = cache_.find(key); cached != cache_.end()) {
        answer(request, cached->second.get());
        return;
    }
    auto& queue = waiting_[key];
    queue.push_back(Request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))));
    if (queue.size() == 1) start(key, *source, asked->cssSize, scale);
}

void IconScheme::start(const std::string& key, const platform::IconSource& source, int cssSize,
                       int scale) {
    auto* build = new Build{this, key, source, cssSize, scale, favicons_, {}, nullptr, {}};
    GTask* task = g_task_new(nullptr, nullptr, found, build);
    g_task_set_task_data(task, build, nullptr);
    g_task_run_in_thread(task, [](GTask* t, gpointer, gpointer data, GCancellable*) {
        auto* b = static_cast<Build*>(data);
        const int pixels = b->cssSize * b->scale;
        b->found = findIcon(b->source, *b->favicons, pixels);
        if (!b->found.image.empty()) {
            b->png = pngFromImage(b->found.image, pixels);
            // A stored image no loader reads: the site's generic icon.
            if (b->png.empty()) b->found.icon = genericWebIcon();
        }
        g_task_return_boolean(t, TRUE);
    });
    g_object_unref(task);
}

void IconScheme::found(GObject*, GAsyncResult*, gpointer data) {
    auto* build = static_cast<Build*>(data);
    if (!build->png.empty() || !build->found.icon) {
        build->scheme->finish(build);
        return;
    }
    // The theme is the toolkit's, read on the main thread; drawing is not.
    build->info = gtk_icon_theme_lookup_by_gicon_for_scale(
        gtk_icon_theme_get_default(), build->found.icon.get(), build->cssSize, build->scale,
        GTK_ICON_LOOKUP_FORCE_SIZE);
    if (!build->info) {
        build->scheme->finish(build);
        return;
    }
    // Loaded on the toolkit's own thread: the theme shares one icon info
    // between lookups, and loads of it from threads of ours race.
    gtk_icon_info_load_icon_async(build->info, nullptr, drawn, build);
}

void IconScheme::drawn(GObject* info, GAsyncResult* result, gpointer data) {
    auto* build = static_cast<Build*>(data);
    GdkPixbuf* pixbuf = gtk_icon_info_load_icon_finish(GTK_ICON_INFO(info), result, nullptr);
    if (pixbuf) {
        // An icon of a few dozen pixels: its PNG takes well under a millisecond.
        build->png = pngFromPixbuf(pixbuf, build->cssSize * build->scale);
        g_object_unref(pixbuf);
    }
    build->scheme->finish(build);
}

void IconScheme::finish(Build* build) {
    std::unique_ptr<Build> done(build);
    std::shared_ptr<GBytes> png;
    if (!build->png.empty()) {
        png.reset(g_bytes_new(build->png.data(), build->png.size()), g_bytes_unref);
        if (cache_.size() >= kCachedIcons) cache_.clear();
        cache_[build->key] = png;
    }
    auto waiting = std::move(waiting_[build->key]);
    waiting_.erase(build->key);
    for (auto& request : waiting) answer(request.get(), png.get());
}

}  // namespace vantarel::gtk
