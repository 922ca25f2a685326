#include "platform/gtk/gtk_app_index.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <utility>

#include "platform/gtk/glib_ptr.h"

namespace vantarel::gtk {

// Shared with the reads under way, so one that ends after the index is gone
// delivers to nobody.
struct GtkAppIndex::State {
    std::function<void(std::vector<platform::InstalledApp>)> changed;
    GThreadPool* worker = nullptr;
    GObjectPtr<GAppInfoMonitor> monitor;
    gulong handler = 0;
    bool reading = false;
    bool again = false;
};

namespace {

using State = GtkAppIndex::State;

// Entries are read by GLib's key file parser, which does not insist on UTF-8
// everywhere; the page and the ranking need it.
std::string validText(const char* text) {
    return text ? takeString(g_utf8_make_valid(text, -1)) : std::string();
}

// The file name of the program an entry runs. A Flatpak export runs
// "flatpak run … --command=NAME …": NAME is the program.
std::string programOf(GAppInfo* info) {
    const char* executable = g_app_info_get_executable(info);
    if (!executable || !*executable) return {};
    std::string name = takeString(g_path_get_basename(executable));
    const char* line = g_app_info_get_commandline(info);
    if (name != "flatpak" || !line) return name;
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(line, nullptr, &argv, nullptr)) return name;
    GStrvPtr words(argv);
    for (gchar** word = argv; *word; ++word)
        if (g_str_has_prefix(*word, "--command=") && (*word)[10])
            return takeString(g_path_get_basename(*word + 10));
    return name;
}

struct Read {
    std::shared_ptr<State> state;
    std::vector<platform::InstalledApp> apps;
};

void startRead(const std::shared_ptr<State>& state);

gboolean deliver(gpointer data) {
    auto* read = static_cast<Read*>(data);
    State& state = *read->state;
    state.reading = false;
    if (state.changed) state.changed(std::move(read->apps));
    if (std::exchange(state.again, false) && state.changed) startRead(read->state);
    return G_SOURCE_REMOVE;
}

void runRead(gpointer data, gpointer) {
    auto* read = static_cast<Read*>(data);
    read->apps = readInstalledApps();
    g_idle_add_full(G_PRIORITY_DEFAULT, deliver, read, [](gpointer done) { delete static_cast<Read*>(done); });
}

void startRead(const std::shared_ptr<State>& state) {
    if (state->reading) {
        state->again = true;
        return;
    }
    state->reading = true;
    g_thread_pool_push(state->worker, new Read{state, {}}, nullptr);
}

void onChanged(GAppInfoMonitor*, gpointer data) {
    // The state outlives the handler: the destructor disconnects it first.
    auto* weak = static_cast<std::weak_ptr<State>*>(data);
    if (auto state = weak->lock()) startRead(state);
}

}  // namespace

std::vector<platform::InstalledApp> readInstalledApps() {
    std::vector<platform::InstalledApp> apps;
    GList* all = g_app_info_get_all();
    for (GList* item = all; item; item = item->next) {
        auto* info = G_APP_INFO(item->data);
        const char* id = g_app_info_get_id(info);
        if (!id || !g_app_info_should_show(info)) continue;
        platform::InstalledApp app;
        app.id = validText(id);
        app.name = validText(g_app_info_get_display_name(info));
        if (G_IS_DESKTOP_APP_INFO(info)) {
            auto* entry = G_DESKTOP_APP_INFO(info);
            app.generic = validText(g_desktop_app_info_get_generic_name(entry));
            if (const char* const* keywords = g_desktop_app_info_get_keywords(entry))
                for (; *keywords; ++keywords)
                    if (**keywords) app.keywords.push_back(validText(*keywords));
        }
        app.exec = validText(programOf(info).c_str());
        apps.push_back(std::move(app));
    }
    g_list_free_full(all, g_object_unref);
    return apps;
}

GtkAppIndex::GtkAppIndex() : state_(std::make_shared<State>()) {}

GtkAppIndex::~GtkAppIndex() {
    if (state_->handler) g_signal_handler_disconnect(state_->monitor.get(), state_->handler);
    state_->changed = nullptr;
    // Waits for a read under way; its delivery then finds nobody to tell.
    if (state_->worker) g_thread_pool_free(state_->worker, FALSE, TRUE);
    state_->worker = nullptr;
}

void GtkAppIndex::watch(std::function<void(std::vector<platform::InstalledApp>)> changed) {
    if (state_->worker) return;
    state_->changed = std::move(changed);
    state_->worker = g_thread_pool_new(runRead, nullptr, 1, FALSE, nullptr);
    // The monitor tells on the thread that asks for it: this one, the main one.
    state_->monitor = GObjectPtr<GAppInfoMonitor>(g_app_info_monitor_get());
    state_->handler = g_signal_connect_data(
        state_->monitor.get(), "changed", G_CALLBACK(onChanged), new std::weak_ptr<State>(state_),
        [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<State>*>(data); },
        GConnectFlags(0));
    // After whatever the main loop has to draw first.
    auto* first = new std::weak_ptr<State>(state_);
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) {
            if (auto state = static_cast<std::weak_ptr<State>*>(data)->lock(); state && state->worker)
                startRead(state);
            return G_SOURCE_REMOVE;
        },
        first, [](gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); });
}

}  // namespace vantarel::gtk
