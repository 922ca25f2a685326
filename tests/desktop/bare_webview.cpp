// The least a GTK program showing a web page does: a window holding a
// WebKitWebView that loads one page. What it logs is the toolkit's own, the
// floor the program is measured against (test_wayland.FloorTest). Ends 0 a
// moment after the page has loaded, 1 when it never loads.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

constexpr guint kSettleMs = 1500;  // time for the web process to log what it will
constexpr guint kGiveUpSeconds = 30;
int status = 1;

gboolean quit(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    status = 0;
    std::fprintf(stderr, "bare_webview: page loaded\n");
    g_timeout_add(kSettleMs, quit, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare_webview");
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<p>bare</p>", nullptr);
    gtk_widget_show_all(window);
    g_timeout_add_seconds(kGiveUpSeconds, quit, nullptr);
    gtk_main();
    gtk_widget_destroy(window);
    return status;
}
