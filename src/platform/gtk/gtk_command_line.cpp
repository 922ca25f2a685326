#include "platform/gtk/gtk_command_line.h"

#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_files.h"
#include "platform/gtk/gtk_launcher.h"
#include "platform/gtk/gtk_preferences.h"
#include "platform/gtk/gtk_services.h"

namespace vantarel::gtk {
namespace {

gint onCommand(GApplication*, GApplicationCommandLine* commandLine, gpointer data) {
    // No program answered: this process holds the name for the moment and
    // does the work itself, on the stored library, with no window.
    auto* delegate = static_cast<platform::ApplicationDelegate*>(data);
    FilePreferences preferences(defaultPreferencesFolder());
    GtkFiles files;
    GtkLauncher launcher;
    platform::StoreServices store{preferences, files, launcher, linuxHostInfo()};
    return answer(commandLine, delegate->storeCommand(commandWords(commandLine), store));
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

int answer(GApplicationCommandLine* commandLine, const platform::CommandResult& result) {
    if (!result.out.empty()) g_application_command_line_print(commandLine, "%s", result.out.c_str());
    if (!result.err.empty()) g_application_command_line_printerr(commandLine, "%s", result.err.c_str());
    g_application_command_line_set_exit_status(commandLine, result.status);
    return result.status;
}

int runTerminalCommand(const char* appId, int argc, char** argv,
                       platform::ApplicationDelegate& delegate) {
    // A plain GApplication: registering it either finds the running board,
    // which gets the command line and answers on our terminal, or makes this
    // process the one that runs it; GTK is never started either way.
    GObjectPtr<GApplication> app(g_application_new(appId, G_APPLICATION_HANDLES_COMMAND_LINE));
    g_signal_connect(app.get(), "command-line", G_CALLBACK(onCommand), &delegate);
    // "--" keeps options such as --json away from the option parser.
    std::vector<char*> args{argv[0], const_cast<char*>("--")};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    return g_application_run(app.get(), static_cast<int>(args.size()) - 1, args.data());
}

}  // namespace vantarel::gtk
