// The floor for any WebKitGTK program: a bare window whose small page posts
// one script message. Prints the wall-clock time (ns) when the message
// arrives, then keeps running until terminated so its memory can be read.
// `webkit_floor --html FILE --handler NAME` shows FILE's page instead, with a
// message handler of that name (the board's own page, for the memory floor).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <ctime>

static void onMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("loaded %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const char* htmlFile = nullptr;
    const char* handler = "floor";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--html") == 0) htmlFile = argv[i + 1];
        else if (std::strcmp(argv[i], "--handler") == 0) handler = argv[i + 1];
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 900, 650);
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    gchar* signal = g_strconcat("script-message-received::", handler, nullptr);
    g_signal_connect(manager, signal, G_CALLBACK(onMessage), nullptr);
    g_free(signal);
    webkit_user_content_manager_register_script_message_handler(manager, handler);
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    // One dark block with light lines where the board's first group shows, so
    // the same on-screen test (paint_watch) marks both windows painted.
    gchar* page = nullptr;
    if (htmlFile && !g_file_get_contents(htmlFile, &page, nullptr, nullptr)) {
        std::fprintf(stderr, "webkit_floor: cannot read %s\n", htmlFile);
        return 1;
    }
    if (page) webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, nullptr);
    else webkit_web_view_load_html(
        WEBKIT_WEB_VIEW(view),
        "<html><body style='margin:0;background:#eef0f3'>"
        "<div style='position:absolute;left:20px;top:70px;width:200px;height:320px;"
        "background:#2d3748;color:#f2f4f7;font:14px sans-serif;line-height:37px;padding:0 12px'>"
        "Floor one<br>Floor two<br>Floor three<br>Floor four<br>Floor five<br>Floor six<br>"
        "Floor seven<br>Floor eight</div>"
        "<script>window.webkit.messageHandlers.floor.postMessage(1)</script>"
        "</body></html>",
        nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    g_free(page);
    return 0;
}
