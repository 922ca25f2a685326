#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <memory>

#include "platform/backend.h"
#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_app_index.h"
#include "platform/gtk/gtk_command_line.h"
#include "platform/gtk/gtk_desktop_keybindings.h"
#include "platform/gtk/gtk_environment.h"
#include "platform/gtk/gtk_files.h"
#include "platform/gtk/gtk_health.h"
#include "platform/gtk/gtk_keys.h"
#include "platform/gtk/gtk_launcher.h"
#include "platform/gtk/gtk_modal.h"
#include "platform/gtk/gtk_notifications.h"
#include "platform/gtk/gtk_preferences.h"
#include "platform/gtk/gtk_resources.h"
#include "platform/gtk/gtk_services.h"
#include "platform/gtk/gtk_start_environment.h"
#if VANTAREL_TEST_HOOKS
#include "platform/gtk/gtk_test_hook.h"
#endif
#include "platform/gtk/gtk_windows.h"
#include "platform/gtk/shell/shell.h"

#ifndef VANTAREL_VERSION
#define VANTAREL_VERSION "0"
#endif

namespace vantarel::platform {
namespace {

constexpr const char* kAppId = "org.vantarel.Vantarel";
// Commands that come and go while we start are waited for this many times.
constexpr int kRegisterAttempts = 10;

// Used when the desktop shell offers no tray at all.
class NoStatusBar : public StatusBar {
public:
    std::unique_ptr<StatusItem> createStatusItem(StatusItemClient&) override { return nullptr; }
};

class NoLoginItem : public LoginItem {
public:
    bool isSupported() override { return false; }
    LoginItemStatus status() override { return LoginItemStatus::NotFound; }
    bool registerItem() override { return false; }
    bool unregisterItem() override { return false; }
    void setLaunchArguments(std::vector<std::string>) override {}
};

template <typename T, typename Fallback>
std::unique_ptr<T> orFallback(std::unique_ptr<T> service) {
    if (service) return service;
    return std::make_unique<Fallback>();
}

// Every service of the running instance, built once the toolkit is up.
struct Backend {
    explicit Backend(GApplication* app)
        : windows(keys),
          application(app, windows),
          preferences(gtk::defaultPreferencesFolder()),
          resources(gtk::defaultResourceFolders()),
          modal(windows),
          notifications(app),
          statusBar(orFallback<StatusBar, NoStatusBar>(gtkshell::makeStatusBar(kAppId))),
          loginItem(orFallback<LoginItem, NoLoginItem>(
              gtkshell::makeLoginItem(kAppId, executablePath()))),
          platform{application,   mainQueue, console,    preferences, resources,
                   windows,       modal,     launcher,   healthChecker,
                   notifications, files,     *statusBar, keys,        *loginItem,
                   appIndex,      gtk::linuxHostInfo()} {
        platform.desktopKeybindings = &desktopKeybindings;
    }

    static std::string executablePath() {
        char* path = g_file_read_link("/proc/self/exe", nullptr);
        return path ? gtk::takeString(path) : std::string("vantarel");
    }

    gtk::GtkKeyMonitors keys;
    gtk::GtkWindowSystem windows;
    gtk::GtkApplicationService application;
    gtk::GtkMainQueue mainQueue;
    gtk::StdoutConsole console;
    gtk::FilePreferences preferences;
    gtk::FolderResources resources;
    gtk::GtkModal modal;
    gtk::GtkLauncher launcher;
    gtk::GtkHealthChecker healthChecker;
    gtk::GtkNotifications notifications;
    gtk::GtkFiles files;
    gtk::GtkAppIndex appIndex;
    gtk::GtkDesktopKeybindings desktopKeybindings;
    std::unique_ptr<StatusBar> statusBar;
    std::unique_ptr<LoginItem> loginItem;
    Platform platform;
};

struct Run {
    ApplicationDelegate* delegate;
    // A command run without a program held the name while we started: it
    // has ended, and this start begins again.
    bool startAgain = false;
    int attempt = 0;
    // Never freed: the controller holds references into it until the process ends.
    Backend* backend = nullptr;
};

const GOptionEntry kOptions[] = {
    {"toggle", 0, 0, G_OPTION_ARG_NONE, nullptr,
     "Show or hide the window of the running program", nullptr},
    {"show", 0, 0, G_OPTION_ARG_NONE, nullptr, "Show the window, starting the program if needed",
     nullptr},
    {"hidden", 0, 0, G_OPTION_ARG_NONE, nullptr,
     "Start with no window until summoned (shortcut, tray or --toggle)", nullptr},
    {"version", 0, 0, G_OPTION_ARG_NONE, nullptr, "Print the version and exit", nullptr},
    {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
};

gint onLocalOptions(GApplication* app, GVariantDict* options, gpointer data) {
    if (g_variant_dict_contains(options, "version")) {
        std::cout << "vantarel " << VANTAREL_VERSION << std::endl;
        return 0;
    }
    auto* run = static_cast<Run*>(data);
    if (run->attempt < kRegisterAttempts &&
        gtk::registerAfterCommands(app, kAppId) == gtk::Registration::AfterACommand) {
        run->startAgain = true;
        return 0;
    }
    return -1;  // go on: start, or hand the command line to the running instance
}

gboolean onQuitSignal(gpointer data) {
    auto* run = static_cast<Run*>(data);
    if (run->backend) {
        run->delegate->applicationQuit();
    } else {
        g_application_quit(G_APPLICATION(g_application_get_default()));
    }
    return G_SOURCE_CONTINUE;
}

void onStartup(GApplication* app, gpointer data) {
    // Runs with no window at all (tray only) until told to quit.
    g_application_hold(app);
    // The X11 class too; GTK's own start-up has just set it to the program
    // name capitalised, and windows read it when they are made.
    gdk_set_program_class(kAppId);
    // WebKit draws overlay scroll bars above everything else on the page: a
    // group's would lie over menus, notices and groups over it. Classic
    // ones keep to their group.
    GtkSettings* settings = gtk_settings_get_default();
    if (settings &&
        g_object_class_find_property(G_OBJECT_GET_CLASS(settings), "gtk-overlay-scrolling"))
        g_object_set(settings, "gtk-overlay-scrolling", FALSE, nullptr);
    // Ended by the session or a service manager: the last writes land first.
    g_unix_signal_add(SIGTERM, onQuitSignal, data);
    g_unix_signal_add(SIGINT, onQuitSignal, data);
}

// The loop ended some other way (the session manager's EndSession, say):
// the program's own Quit still runs, so the last writes land. Quit is safe
// to run twice.
void onShutdown(GApplication*, gpointer data) {
    auto* run = static_cast<Run*>(data);
    if (run->backend) run->delegate->applicationQuit();
}

// Called in the first instance for its own start and for every later start.
gint onCommandLine(GApplication* app, GApplicationCommandLine* commandLine, gpointer data) {
    auto* run = static_cast<Run*>(data);
    GVariantDict* options = g_application_command_line_get_options_dict(commandLine);
    const bool toggle = g_variant_dict_contains(options, "toggle");
    const bool hidden = g_variant_dict_contains(options, "hidden");
    if (run->backend) {
        const auto words = gtk::commandWords(commandLine);
        if (run->delegate->isCommand(words))
            return gtk::answer(commandLine,
                               run->delegate->applicationCommand(words, gtk::commandOrigin(commandLine)));
    }
    if (!run->backend) {
        run->backend = new Backend(app);
        gtkshell::followColorScheme();
#if VANTAREL_TEST_HOOKS
        gtk::startTestHook(run->backend->windows);
#endif
        run->delegate->applicationDidFinishLaunching(run->backend->platform, {hidden});
    } else if (hidden) {
        // Started again at login, say, while already running: stays as it is.
    } else if (toggle) {
        run->delegate->applicationToggle();
    } else {
        run->delegate->applicationReopen();
    }
    return 0;
}

// What a second start asked only to --toggle or --show activates directly
// over D-Bus (gtk_front.cpp); GTK has already taken the focus token from the
// platform data by then.
void onToggleAction(GSimpleAction*, GVariant*, gpointer data) {
    auto* run = static_cast<Run*>(data);
    if (run->backend) run->delegate->applicationToggle();
}

void onShowAction(GSimpleAction*, GVariant*, gpointer data) {
    auto* run = static_cast<Run*>(data);
    if (run->backend) run->delegate->applicationReopen();
}

const GActionEntry kActions[] = {
    {"toggle", onToggleAction, nullptr, nullptr, nullptr, {}},
    {"show", onShowAction, nullptr, nullptr, nullptr, {}},
};

constexpr const char* kCommandsHelp =
    "Commands, run by the running program when there is one; a relative FILE is\n"
    "taken from the folder the command is typed in:\n"
    "  list [--json]                  the groups and links, in board order\n"
    "  list QUERY...                  the links and applications found, best first\n"
    "  run QUERY...                   start the link or application ranked first\n"
    "  export FILE [--force]          write a backup of the library (over a file that\n"
    "                                 is not one only with --force)\n"
    "  import FILE --merge|--replace  add a backup's groups, or replace the library;\n"
    "                                 a browser's bookmark file is added (--merge)\n"
    "  import --browser NAME [--profile PROFILE]\n"
    "                                 add a browser's bookmarks (firefox, chromium,\n"
    "                                 google-chrome, brave, vivaldi, microsoft-edge...)\n";

}  // namespace

int runApplication(int argc, char** argv, ApplicationDelegate& delegate) {
    // Before we set anything for ourselves: links' programs get this.
    gtk::rememberUserEnvironment();
    std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    if (delegate.isCommand(words)) return gtk::runTerminalCommand(kAppId, argc, argv, delegate);
    gtk::prepareToolkitEnvironment();
    // The desktop entry's id as Wayland app id and X11 WM_CLASS name: docks
    // and task bars match the window to the entry, its name and icon.
    g_set_prgname(kAppId);
    static Run run{&delegate};
    for (;; ++run.attempt) {
        gtk::GObjectPtr<GtkApplication> app(
            gtk_application_new(kAppId, G_APPLICATION_HANDLES_COMMAND_LINE));
        GApplication* application = G_APPLICATION(app.get());
        g_application_add_main_option_entries(application, kOptions);
        g_application_set_option_context_summary(
            application, "A board of links that start programs, folders and commands.");
        g_application_set_option_context_description(application, kCommandsHelp);
        g_action_map_add_action_entries(G_ACTION_MAP(application), kActions, G_N_ELEMENTS(kActions),
                                        &run);
        g_signal_connect(application, "handle-local-options", G_CALLBACK(onLocalOptions), &run);
        g_signal_connect(application, "startup", G_CALLBACK(onStartup), &run);
        g_signal_connect(application, "command-line", G_CALLBACK(onCommandLine), &run);
        g_signal_connect(application, "shutdown", G_CALLBACK(onShutdown), &run);
        run.startAgain = false;
        const int status = g_application_run(application, argc, argv);
        if (run.startAgain) continue;  // this one never started
        gtk::backendStopped() = true;
        (void)app.release();  // the windows the controller still holds refer to it
        return status;
    }
}

}  // namespace vantarel::platform
