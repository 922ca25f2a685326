/*
 * Answers questions about the running program over a Unix socket, at the path an environment
 * variable names. Each connection carries one line of JSON in and one line of text back.
 * onIncoming checks the peer and starts an asynchronous read, onLine picks the answer by the
 * request's "target", and reply sends it and closes. A window list or object counts are answered
 * at once; a script for a view is answered when its result arrives. It is all driven by the main
 * loop, where the GTK calls belong.
 */
#include "platform/gtk/gtk_test_hook.h"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <glib/gstdio.h>
#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_app_chooser.h"
#include "platform/gtk/gtk_webview.h"
#include "platform/gtk/gtk_windows.h"

namespace vantarel::gtk {
namespace {

// One connection's state, made in onIncoming and deleted by reply. Every path through onLine must
// therefore lead to one reply and no second.
struct Request {
    GtkWindowSystem* windows;
    GObjectPtr<GSocketConnection> connection;
    GObjectPtr<GDataInputStream> input;
};

// Deletes the request, so a caller must not touch it afterwards. Write and close errors are
// ignored: a client that has gone away needs no answer, and the request is freed all the same.
void reply(Request* request, const std::string& text) {
    const std::string line = text + "\n";
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(request->connection.get()));
    g_output_stream_write_all(out, line.data(), line.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(request->connection.get()), nullptr, nullptr);
    delete request;
}

// The texts and buttons of an alert, buttons in the order given.
void describeAlert(GtkMessageDialog* alert, nlohmann::json& out) {
    char* text = nullptr;
    char* secondary = nullptr;
    g_object_get(alert, "text", &text, "secondary-text", &secondary, nullptr);
    out["text"] = text ? takeString(text) : "";
    out["secondaryText"] = secondary ? takeString(secondary) : "";
    // The backend gives each button its index as response id.
    nlohmann::json buttons = nlohmann::json::array();
    // Ids are tried upwards until one has no button: with two buttons, 0 and 1 give their labels
    // and 2 ends the loop. A gap in the ids would hide the buttons after it.
    for (int i = 0;; ++i) {
        GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(alert), i);
        if (!button || !GTK_IS_BUTTON(button)) break;
        buttons.push_back(gtk_button_get_label(GTK_BUTTON(button)));
    }
    out["buttons"] = buttons;
}

void describeChooser(GtkFileChooser* chooser, nlohmann::json& out) {
    const GtkFileChooserAction action = gtk_file_chooser_get_action(chooser);
    out["chooser"] = action == GTK_FILE_CHOOSER_ACTION_SAVE            ? "save"
                     : action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ? "folder"
                                                                       : "open";
    // Nothing while GTK shows its recent files, or before it has looked up
    // the folder it was given.
    char* folder = gtk_file_chooser_get_current_folder(chooser);
    // JSON null, not an empty string, stands for no folder, so a client can tell that it has to
    // ask again later.
    out["currentFolder"] = folder ? nlohmann::json(takeString(folder)) : nlohmann::json();
    // Only a save chooser has a field to type a name into, so the key is missing for the other
    // kinds.
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
        char* name = gtk_file_chooser_get_current_name(chooser);
        out["currentName"] = name ? takeString(name) : "";
    }
    nlohmann::json filters = nlohmann::json::array();
    GSList* list = gtk_file_chooser_list_filters(chooser);
    for (GSList* item = list; item; item = item->next) {
        const char* name = gtk_file_filter_get_name(GTK_FILE_FILTER(item->data));
        filters.push_back(name ? name : "");
    }
    // The list is ours to free, but the filters in it still belong to the chooser.
    g_slist_free(list);
    out["filters"] = filters;
}

void describeAppChooser(const AppChooserState& state, nlohmann::json& out) {
    out["filter"] = state.filter;
    out["apps"] = state.shown;
    // Null when no entry is selected.
    out["selected"] = state.selected ? nlohmann::json(*state.selected) : nlohmann::json();
}

// Every toplevel of the process, alerts and choosers included.
std::string windowState() {
    nlohmann::json list = nlohmann::json::array();
    // GTK takes no reference on the windows in this list, so nothing in the loop may destroy one.
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        // Menus and tooltips are popup windows, which GTK lists among the toplevels too.
        if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL) continue;
        int width = 0, height = 0;
        gtk_window_get_size(window, &width, &height);
        const char* title = gtk_window_get_title(window);
        list.push_back({{"title", title ? title : ""},
                        {"visible", static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window)))},
                        {"active", static_cast<bool>(gtk_window_is_active(window))},
                        {"modal", static_cast<bool>(gtk_window_get_modal(window))},
                        {"transient", gtk_window_get_transient_for(window) != nullptr},
                        {"width", width},
                        {"height", height}});
        // The describers add their keys to the entry just pushed, so list.back() must still be
        // this window's.
        if (GTK_IS_MESSAGE_DIALOG(window)) describeAlert(GTK_MESSAGE_DIALOG(window), list.back());
        if (GTK_IS_FILE_CHOOSER(window)) describeChooser(GTK_FILE_CHOOSER(window), list.back());
        if (auto apps = appChooserState(window)) describeAppChooser(*apps, list.back());
    }
    g_list_free(toplevels);
    return list.dump();
}

// What the backend holds: its views and windows, and the toolkit objects
// still alive (finalized or not, whoever holds them).
std::string objectCounts(const GtkWindowSystem& windows) {
    // "views" is the length of the window system's own list, while the other numbers come from
    // separate counters, so the two need not agree.
    const LiveObjects& live = liveObjects();
    return nlohmann::json{{"views", windows.views().size()},
                          {"windows", live.windows},
                          {"webViews", live.webViews},
                          {"contentManagers", live.contentManagers},
                          {"scriptHandlers", live.scriptHandlers}}
        .dump();
}

GtkWebViewImpl* findView(GtkWindowSystem& windows, const std::string& target) {
    const auto& views = windows.views();
    // "board" is the first view in the list. "dialog" is the last related one: of an unrelated A
    // followed by related B and C it finds C, and an unrelated view at the end is passed over. Any
    // other target finds nothing.
    if (target == "board") return views.empty() ? nullptr : views.front();
    if (target == "dialog") {
        for (auto it = views.rbegin(); it != views.rend(); ++it)
            if ((*it)->isRelated()) return *it;
    }
    return nullptr;
}

void onLine(GObject* source, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<Request*>(data);
    char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result,
                                                      nullptr, nullptr);
    // Null both when the client closed without sending a line and when reading failed, as no error
    // is asked for.
    if (!line) return reply(request, "error: no request");
    // With exceptions turned off, a syntax error gives a discarded value, which is not an object,
    // so the next check catches broken JSON as well as a bare number or array.
    auto parsed = nlohmann::json::parse(takeString(line), nullptr, false);
    if (!parsed.is_object()) return reply(request, "error: not a JSON object");
    const std::string target = parsed.value("target", "");
    // These two need no page, so they are answered before a view is looked for and work when there
    // is none.
    if (target == "windows") return reply(request, windowState());
    if (target == "objects") return reply(request, objectCounts(*request->windows));
    GtkWebViewImpl* view = findView(*request->windows, target);
    if (!view) return reply(request, "error: no such view");
    // The request stays alive, and its connection open, until the result comes; the callback then
    // ends both. A request without "script" evaluates an empty one.
    view->evaluateWithResult(parsed.value("script", ""),
                             [request](const std::string& answer) { reply(request, answer); });
}

// The hook runs script in the pages, so only our own user may use it.
bool peerIsOurUser(GSocketConnection* connection) {
    GCredentials* credentials =
        g_socket_get_credentials(g_socket_connection_get_socket(connection), nullptr);
    if (!credentials) return false;
    // A failed lookup gives -1, which is no user's id, so it counts as a stranger, just as missing
    // credentials do.
    const bool same = g_credentials_get_unix_user(credentials, nullptr) == getuid();
    g_object_unref(credentials);
    return same;
}

gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer windows) {
    if (!peerIsOurUser(connection)) {
        g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
        return TRUE;
    }
    // The service drops its own reference once this handler returns, so the request takes one to
    // keep the connection open during the read.
    auto* request = new Request{static_cast<GtkWindowSystem*>(windows),
                                GObjectPtr<GSocketConnection>::ref(connection), {}};
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    request->input = GObjectPtr<GDataInputStream>(g_data_input_stream_new(in));
    // Asynchronous, so a client that connects and sends nothing does not hold up the main loop.
    // From here on onLine has charge of the request.
    g_data_input_stream_read_line_async(request->input.get(), G_PRIORITY_DEFAULT, nullptr,
                                        onLine, request);
    return TRUE;
}

// A socket nobody listens on any more: what an earlier run of ours left.
bool isDeadSocket(const char* path) {
    sockaddr_un address{};
    // The path needs room for its closing zero byte: with Linux's 108-byte sun_path, 107
    // characters fit and 108 do not. A longer path counts as not dead, so nothing is removed.
    if (std::strlen(path) >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Only a refusal shows that no one listens; after any other failure, such as a lack of
    // permission, the socket is taken to be in use. errno is read here because close may change
    // it.
    const bool refused = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                         errno == ECONNREFUSED;
    close(fd);
    return refused;
}

// Why the path may not become our socket; nothing when it is free or held
// only a socket left behind, which is then gone. Anything else there is
// someone's file and stays as it is.
std::optional<std::string> clearSocketPath(const char* path) {
    struct stat info {};
    // lstat does not follow a link, so a link at the path is judged as itself and refused, even
    // when it leads to a socket.
    if (lstat(path, &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return std::string(std::strerror(errno));
    }
    if (!S_ISSOCK(info.st_mode))
        return std::string("something other than a socket is there; it is left alone");
    if (!isDeadSocket(path)) return std::string("another program listens there");
    // Binding fails while a file exists at the path, so even a dead socket has to go first.
    if (g_unlink(path) != 0) return std::string(std::strerror(errno));
    return std::nullopt;
}

}  // namespace

// Does nothing unless the variable is set and not empty. A failure is only printed, and the
// program runs on without the hook. The service keeps the address of `windows`, which must
// therefore stay valid for as long as connections can come in.
void startTestHook(GtkWindowSystem& windows) {
    const char* path = g_getenv("VANTAREL_TEST_SOCKET");
    if (!path || !*path) return;
    if (auto why = clearSocketPath(path)) {
        std::cerr << "vantarel: no test socket at " << path << ": " << *why << std::endl;
        return;
    }
    GSocketService* service = g_socket_service_new();
    GObjectPtr<GSocketAddress> address(g_unix_socket_address_new(path));
    GError* error = nullptr;
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service), address.get(),
                                       G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr,
                                       nullptr, &error)) {
        std::cerr << "vantarel: test socket " << path << ": " << error->message << std::endl;
        g_error_free(error);
        g_object_unref(service);
        return;
    }
    // Binding creates the socket file, so its mode can be set only now. On Linux, connecting needs
    // write permission on that file, which this leaves to its owner.
    g_chmod(path, 0600);
    // Lives as long as the process.
    g_signal_connect(service, "incoming", G_CALLBACK(onIncoming), &windows);
    g_socket_service_start(service);
}

}  // namespace vantarel::gtk
