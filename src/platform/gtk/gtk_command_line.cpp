#include "platform/gtk/gtk_command_line.h"

#include <memory>

#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_app_index.h"
#include "platform/gtk/gtk_files.h"
#include "platform/gtk/gtk_launcher.h"
#include "platform/gtk/gtk_preferences.h"
#include "platform/gtk/gtk_services.h"

namespace vantarel::gtk {
namespace {

// Commands that come and go while we start are waited for this many times.
constexpr int kRegisterAttempts = 10;

// A command line kept open by an answer still to come: its terminal waits
// until the last copy of that answer goes.
struct Waiting {
    explicit Waiting(GApplicationCommandLine* line)
        : commandLine(GObjectPtr<GApplicationCommandLine>::ref(line)) {}
    ~Waiting() {
        if (held) g_application_release(held);
    }
    GObjectPtr<GApplicationCommandLine> commandLine;
    GApplication* held = nullptr;  // with no program running, this process stays for it
    int* laterStatus = nullptr;    // where a later exit status goes when this process gives it
};

platform::CommandOrigin originOf(GApplicationCommandLine* commandLine,
                                 const std::shared_ptr<Waiting>& waiting) {
    const char* folder = g_application_command_line_get_cwd(commandLine);
    return {folder ? folder : "", [waiting](const platform::CommandResult& result) {
                if (waiting->laterStatus) *waiting->laterStatus = result.status;
                (void)answer(waiting->commandLine.get(), result);
            }};
}

// The process that ran a command without a program, and now only waits for
// what it started, gives the name up: a program started meanwhile runs.
void releaseName(const char* appId) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
        g_variant_new("(s)", appId), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
    g_object_unref(bus);
}

// Until whoever holds `name` now lets it go (at once when nobody does).
void waitForHolderToGo(const char* name) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    bool gone = false;
    const guint watch = g_bus_watch_name_on_connection(
        bus, name, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
        [](GDBusConnection*, const gchar*, gpointer data) { *static_cast<bool*>(data) = true; }, &gone,
        nullptr);
    while (!gone) g_main_context_iteration(context, TRUE);
    g_bus_unwatch_name(watch);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    g_object_unref(bus);
}

struct Local {
    platform::ApplicationDelegate* delegate;
    const char* appId;
    int laterStatus = -1;
};

gint onCommand(GApplication* app, GApplicationCommandLine* commandLine, gpointer data) {
    // No program answered: this process holds the name for the moment and
    // does the work itself, on the stored library, with no window.
    auto* local = static_cast<Local*>(data);
    auto waiting = std::make_shared<Waiting>(commandLine);
    waiting->laterStatus = &local->laterStatus;
    g_application_hold(app);
    waiting->held = app;
    const std::weak_ptr<Waiting> stillWaiting = waiting;
    platform::CommandResult result;
    {
        FilePreferences preferences(defaultPreferencesFolder());
        GtkFiles files;
        GtkLauncher launcher;
        GtkAppIndex apps;
        platform::StoreServices store{preferences, files, launcher, apps, linuxHostInfo()};
        const platform::CommandOrigin origin = originOf(commandLine, waiting);
        waiting.reset();
        result = local->delegate->storeCommand(commandWords(commandLine), origin, store);
    }
    if (!stillWaiting.expired()) releaseName(local->appId);
    return answer(commandLine, result);
}

}  // namespace

std::vector<std::string> commandWords(GApplicationCommandLine* commandLine) {
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(commandLine, &argc);
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    g_strfreev(argv);
    // The separator that kept the command's own options from the option parser.
    if (!words.empty() && words.front() == "--") words.erase(words.begin());
    return words;
}

platform::CommandOrigin commandOrigin(GApplicationCommandLine* commandLine) {
    return originOf(commandLine, std::make_shared<Waiting>(commandLine));
}

int answer(GApplicationCommandLine* commandLine, const platform::CommandResult& result) {
    if (!result.out.empty()) g_application_command_line_print(commandLine, "%s", result.out.c_str());
    if (!result.err.empty()) g_application_command_line_printerr(commandLine, "%s", result.err.c_str());
    g_application_command_line_set_exit_status(commandLine, result.status);
    return result.status;
}

Registration registerAfterCommands(GApplication* app, const char* appId) {
    GError* error = nullptr;
    if (!g_application_register(app, nullptr, &error)) {
        GErrorPtr owned(error);
        // The one that held the name went while we asked it (a command that
        // ended), or was too busy to answer: ask whoever holds it now.
        const bool again = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
                           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
                           g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
        return again ? Registration::AfterACommand : Registration::Failed;
    }
    // The running program has the board's actions; a command has none.
    if (g_application_get_is_remote(app) && !g_action_group_has_action(G_ACTION_GROUP(app), "show")) {
        waitForHolderToGo(appId);
        return Registration::AfterACommand;
    }
    return Registration::Done;
}

int runTerminalCommand(const char* appId, int argc, char** argv,
                       platform::ApplicationDelegate& delegate) {
    // "--" keeps options such as --json away from the option parser.
    std::vector<char*> args{argv[0], const_cast<char*>("--")};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    // A plain GApplication: registering it either finds the running board,
    // which gets the command line and answers on our terminal, or makes this
    // process the one that runs it; GTK is never started either way.
    for (int attempt = 0;; ++attempt) {
        GObjectPtr<GApplication> app(g_application_new(appId, G_APPLICATION_HANDLES_COMMAND_LINE));
        Local local{&delegate, appId};
        g_signal_connect(app.get(), "command-line", G_CALLBACK(onCommand), &local);
        if (attempt < kRegisterAttempts &&
            registerAfterCommands(app.get(), appId) == Registration::AfterACommand)
            continue;
        const int status = g_application_run(app.get(), static_cast<int>(args.size()) - 1, args.data());
        // Running the main loop for what it waited on reset the status GLib gives.
        return local.laterStatus >= 0 ? local.laterStatus : status;
    }
}

}  // namespace vantarel::gtk
