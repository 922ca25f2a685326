#pragma once
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/glib_ptr.h"
#include "platform/icons.h"

namespace vantarel::gtk {

class FaviconStore;

// Serves the pages' vantarel-icon: requests (launch/icon_source.h) from the
// program itself: PNGs drawn at the view's scale off the main thread, kept
// in memory, one build for the requests that share it. An id is only ever a
// key into the library or the installed applications, never a path; an
// unknown one is answered with an error, and the page shows its fallback.
class IconScheme {
public:
    IconScheme();
    void setLinkIcons(platform::LinkIconLookup lookup) { lookup_ = std::move(lookup); }

private:
    struct Build;
    using Request = GObjectPtr<WebKitURISchemeRequest>;
    static void onRequest(WebKitURISchemeRequest* request, gpointer self);
    void handle(WebKitURISchemeRequest* request);
    void start(const std::string& key, const platform::IconSource& source, int cssSize, int scale);
    static void found(GObject*, GAsyncResult* result, gpointer data);
    static void drawn(GObject*, GAsyncResult* result, gpointer data);
    void finish(Build* build);

    platform::LinkIconLookup lookup_;
    std::shared_ptr<FaviconStore> favicons_;
    std::map<std::string, std::shared_ptr<GBytes>> cache_;
    std::map<std::string, std::vector<Request>> waiting_;
};

// The scheme registered with WebKit, made at the first call; before any view.
IconScheme& iconScheme();

}  // namespace vantarel::gtk
