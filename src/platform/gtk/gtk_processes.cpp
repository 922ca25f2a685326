#include "platform/gtk/gtk_processes.h"

#include <glib.h>

namespace vantarel::gtk {

platform::LaunchResult SpawnProcesses::launch(const std::string& executable,
                                              const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    GPid pid = 0;
    GError* error = nullptr;
    // Environment and working folder inherited (null), standard streams too.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                G_SPAWN_CHILD_INHERITS_STDIN);
    if (!g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, &pid, &error)) {
        platform::LaunchResult result;
        result.error = error ? error->message : "could not start";
        if (error) g_error_free(error);
        return result;
    }
    // Reaped from the main loop when it ends; never waited for.
    g_child_watch_add(pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
    return platform::LaunchResult{true, {}};
}

}  // namespace vantarel::gtk
