#include "platform/gtk/gtk_services.h"

#include <pwd.h>
#include <unistd.h>

#include <iostream>
#include <memory>

#include "platform/gtk/gtk_environment.h"
#include "platform/gtk/gtk_windows.h"

namespace vantarel::gtk {

bool& backendStopped() {
    static bool stopped = false;
    return stopped;
}

void GtkApplicationService::setActivationPolicy(platform::ActivationPolicy policy) {
    windows_.setAccessory(policy == platform::ActivationPolicy::Accessory);
}

bool GtkApplicationService::isActive() { return windows_.anyWindowActive(); }

void GtkApplicationService::terminate() { g_application_quit(application_); }

void GtkMainQueue::async(std::function<void()> task) {
    using Task = std::function<void()>;
    // Default priority: after the current callback, before idle redraw work,
    // and in queue order among themselves.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<Task*>(data))();
            return G_SOURCE_REMOVE;
        },
        new Task(std::move(task)), [](gpointer data) { delete static_cast<Task*>(data); });
}

void StdoutConsole::writeLine(const std::string& line) { std::cout << line << std::endl; }

platform::HostInfo linuxHostInfo() {
    platform::HostInfo host;
    host.kind = platform::HostInfo::Kind::Linux;
    host.homeDirectory = g_get_home_dir();
    const passwd* entry = getpwuid(getuid());
    host.loginShell = entry && entry->pw_shell && *entry->pw_shell ? entry->pw_shell : "/bin/sh";
    // As the user set it, like everything a link's program sees.
    host.terminalVariable = userVariable("TERMINAL").value_or("");
    return host;
}

}  // namespace vantarel::gtk
