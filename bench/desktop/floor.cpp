// The floor for any WebKitGTK program: a bare window whose small page posts
// one script message. Prints the wall-clock time (ns) when the message
// arrives, then keeps running until terminated so its memory can be read.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <ctime>

static void onMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("loaded %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 900, 650);
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    g_signal_connect(manager, "script-message-received::floor", G_CALLBACK(onMessage), nullptr);
    webkit_user_content_manager_register_script_message_handler(manager, "floor");
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    // webkit_floor <page.html>: that page instead (the find figure's typing floor)
    gchar* page = nullptr;
    if (argc > 1 && !g_file_get_contents(argv[1], &page, nullptr, nullptr)) {
        std::fprintf(stderr, "webkit_floor: cannot read %s\n", argv[1]);
        return 1;
    }
    if (page) {
        webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, nullptr);
        g_free(page);
    } else {
        // One dark block with light lines where the board's first group shows, so
        // the same on-screen test (paint_watch) marks both windows painted.
        webkit_web_view_load_html(
        WEBKIT_WEB_VIEW(view),
        "<html><body style='margin:0;background:#eef0f3'>"
        "<div style='position:absolute;left:20px;top:70px;width:200px;height:320px;"
        "background:#2d3748;color:#f2f4f7;font:14px sans-serif;line-height:37px;padding:0 12px'>"
        "Floor one<br>Floor two<br>Floor three<br>Floor four<br>Floor five<br>Floor six<br>"
        "Floor seven<br>Floor eight</div>"
        "<script>window.webkit.messageHandlers.floor.postMessage(1)</script>"
        "</body></html>",
        nullptr);
    }
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
