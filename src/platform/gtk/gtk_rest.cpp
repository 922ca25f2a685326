#include "platform/gtk/gtk_rest.h"

#include "platform/gtk/gtk_kept_pages.h"

#include <malloc.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

namespace vantarel::gtk {
namespace {

// Long enough that toggling the window back and forth never pays for it.
constexpr guint kRestSeconds = 30;
guint restTimer = 0;

guint restSeconds() {
    // The desktop tests shorten the rest to see it happen.
    if (const char* s = std::getenv("VANTAREL_REST_SECONDS")) {
        char* end = nullptr;
        const unsigned long v = std::strtoul(s, &end, 10);
        if (end != s && *end == '\0' && v > 0 && v < 3600) return static_cast<guint>(v);
    }
    return kRestSeconds;
}

bool anyWindowShown() {
    GList* all = gtk_window_list_toplevels();
    bool shown = false;
    for (GList* w = all; w && !shown; w = w->next) shown = gtk_widget_get_visible(GTK_WIDGET(w->data));
    g_list_free(all);
    return shown;
}

gboolean rest(gpointer) {
    restTimer = 0;
    if (anyWindowShown()) return G_SOURCE_REMOVE;
    // The dialogs' parked pages hold most of what the web process has
    // above the board's own; a dialog after a rest loads its page anew.
    discardKeptViews();
    malloc_trim(0);
    return G_SOURCE_REMOVE;
}

}  // namespace

void configureEngineOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    // Our pages are loaded from strings and never navigated back to: the
    // browser-sized caches only hold memory.
    webkit_web_context_set_cache_model(webkit_web_context_get_default(),
                                       WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
}

void windowHidden() {
    if (restTimer) g_source_remove(restTimer);
    restTimer = g_timeout_add_seconds(restSeconds(), rest, nullptr);
}

void windowShown() {
    if (!restTimer) return;
    g_source_remove(restTimer);
    restTimer = 0;
}

}  // namespace vantarel::gtk
