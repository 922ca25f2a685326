// A window to drag from for the end-to-end tests:
//   drag_source [--title TITLE] URI...
// Its whole area drags the URIs as text/uri-list and the first as text;
// with a title, also as a browser does: Mozilla's form ("address\ntitle",
// UTF-16) and the Netscape form. It sits at the screen's top left, 150 x 60,
// titled "Drag source"; prints "ready" once shown, then a line for each drag
// as it ends: "taken" where a window took the drop, "refused" where none did.
// It stays until it is killed.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<char*> uris;  // null-terminated
const char* title = nullptr;
bool failed = false;

enum Target : guint { UriList, Text, MozUrl, NetscapeUrl };

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void setBytes(GtkSelectionData* data, const std::string& bytes) {
    gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                           reinterpret_cast<const guchar*>(bytes.data()), static_cast<gint>(bytes.size()));
}

void onDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint info, guint, gpointer) {
    const std::string named = std::string(uris[0]) + "\n" + (title ? title : "");
    switch (info) {
    case UriList:
        gtk_selection_data_set_uris(data, uris.data());
        break;
    case Text:
        gtk_selection_data_set_text(data, uris[0], -1);
        break;
    case MozUrl: {
        glong units = 0;
        gunichar2* wide = g_utf8_to_utf16(named.c_str(), -1, nullptr, &units, nullptr);
        setBytes(data, std::string(reinterpret_cast<const char*>(wide), static_cast<std::size_t>(units) * 2));
        g_free(wide);
        break;
    }
    case NetscapeUrl:
        setBytes(data, named);
        break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) title = argv[++i];
        else uris.push_back(argv[i]);
    }
    if (uris.empty()) {
        std::fprintf(stderr, "usage: drag_source [--title TITLE] URI...\n");
        return 2;
    }
    uris.push_back(nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 150, 60);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), area);
    std::vector<GtkTargetEntry> targets;
    if (title) targets.push_back({const_cast<char*>("text/x-moz-url"), 0, MozUrl});
    targets.push_back({const_cast<char*>("text/uri-list"), 0, UriList});
    if (title) targets.push_back({const_cast<char*>("_NETSCAPE_URL"), 0, NetscapeUrl});
    targets.push_back({const_cast<char*>("text/plain;charset=utf-8"), 0, Text});
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, targets.data(), static_cast<gint>(targets.size()),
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
