// The floor for any WebKitGTK program: a bare window whose small page posts
// one script message. Prints the wall-clock time (ns) when the message
// arrives, then keeps running until terminated so its memory can be read.
// With --drag the block has a header (#e0115f) that a pointer drags the way
// the board drags a group: a transform per frame, the lift dropped on release.
// `--html FILE --handler NAME` shows FILE's page instead, with a message
// handler of that name (the board's own page, for the memory floor).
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

// The same block, with a header a pointer drags.
const char* const dragPage =
    "<html><body style='margin:0;background:#eef0f3'>"
    "<div id=g style='position:absolute;left:20px;top:70px;width:180px;height:250px;"
    "background:#2d3748;color:#f2f4f7;font:14px sans-serif;border-radius:10px;contain:layout paint style'>"
    "<div id=h style='height:38px;background:#e0115f;border-radius:10px 10px 0 0;touch-action:none'>"
    "</div>Floor one<br>Floor two</div>"
    "<script>(()=>{const g=document.getElementById('g'),h=document.getElementById('h');"
    "let s=null,p=null,f=0,x=0,y=0;"
    "h.addEventListener('pointerdown',e=>{s={x:e.clientX-x,y:e.clientY-y};p={x:e.clientX,y:e.clientY};"
    "h.setPointerCapture(e.pointerId);g.style.willChange='transform';"
    "g.style.boxShadow='0 10px 30px rgba(16,20,28,.22)';});"
    "h.addEventListener('pointermove',e=>{if(!s)return;p={x:e.clientX,y:e.clientY};"
    "if(!f)f=requestAnimationFrame(()=>{f=0;if(!s)return;x=p.x-s.x;y=p.y-s.y;"
    "g.style.transform='translate('+x+'px,'+y+'px)';});});"
    "h.addEventListener('pointerup',()=>{s=null;g.style.willChange='';g.style.boxShadow='';});"
    "window.webkit.messageHandlers.floor.postMessage(1);})()</script>"
    "</body></html>";

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const bool drag = argc > 1 && g_strcmp0(argv[1], "--drag") == 0;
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
        drag ? dragPage :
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
