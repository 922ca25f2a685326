#include "platform/gtk/gtk_processes.h"

#include <glib.h>
#include <signal.h>
#include <spawn.h>

extern char** environ;

namespace vantarel::gtk {
namespace {

// posix_spawn's attributes and file actions, released on every path.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
        // Only the standard streams pass on: the program's own descriptors
        // (display, buses, web processes) are none of the child's business.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        // Signals as a freshly started program expects them, whatever the
        // toolkit's threads blocked or ignored here.
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

platform::LaunchResult SpawnProcesses::launch(const std::string& executable,
                                              const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // posix_spawn shares the parent's memory until exec, where fork would copy
    // the page tables of a process holding a web view: a click starts its
    // program sooner. Path search, environment and working folder as ours.
    SpawnSetup setup;
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, executable.c_str(), &setup.actions, &setup.attributes,
                                    argv.data(), environ);
    if (failed != 0) {
        platform::LaunchResult result;
        result.error = "Failed to execute child process \"" + executable + "\" (" +
                       g_strerror(failed) + ")";
        return result;
    }
    // Reaped from the main loop when it ends; never waited for.
    g_child_watch_add(pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
    return platform::LaunchResult{true, {}};
}

}  // namespace vantarel::gtk
