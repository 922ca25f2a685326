// A window to drag from for the end-to-end tests: its whole area drags the
// URI given as its argument (as text/uri-list and as text). It sits at the
// screen's top left, 150 x 60, titled "Drag source"; prints "ready" once
// shown, then a line for each drag as it ends: "taken" where a window took
// the drop, "refused" where none did. It stays until it is killed.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

const char* uri = nullptr;
bool failed = false;

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void onDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint info, guint, gpointer) {
    if (info == 0) {
        const char* uris[] = {uri, nullptr};
        gtk_selection_data_set_uris(data, const_cast<char**>(uris));
    } else {
        gtk_selection_data_set_text(data, uri, -1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drag_source <uri>\n");
        return 2;
    }
    uri = argv[1];
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 150, 60);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), area);
    const GtkTargetEntry targets[] = {{const_cast<char*>("text/uri-list"), 0, 0},
                                      {const_cast<char*>("text/plain;charset=utf-8"), 0, 1}};
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, targets, 2,
                        static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK));
    g_signal_connect(area, "drag-data-get", G_CALLBACK(onDataGet), nullptr);
    g_signal_connect(area, "drag-begin",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer) { failed = false; }),
                     nullptr);
    g_signal_connect(area, "drag-failed",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) -> gboolean {
                         failed = true;
                         return FALSE;
                     }),
                     nullptr);
    g_signal_connect(area, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer) {
                         say(failed ? "refused" : "taken");
                     }),
                     nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
        say("ready");
        return FALSE;
    }), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
