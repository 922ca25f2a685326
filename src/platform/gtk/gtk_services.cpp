#include "platform/gtk/gtk_services.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "platform/gtk/glib_ptr.h"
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

void GtkApplicationService::useActivationToken(const std::string& token) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || token.empty()) return;
#ifdef GDK_WINDOWING_WAYLAND
    // Presenting then activates the surface with xdg-activation.
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
        gdk_wayland_display_set_startup_notification_id(display, token.c_str());
        windows_.activationTokenHeld = true;
    }
#endif
#ifdef GDK_WINDOWING_X11
    // A startup id carries the time of the user's request, which lets the
    // window manager give us the focus.
    if (GDK_IS_X11_DISPLAY(display))
        gdk_x11_display_set_startup_notification_id(display, token.c_str());
#endif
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

namespace {

// "vantarel --toggle" when that name on PATH is this program; else by path.
std::string toggleCommand() {
    GCharPtr self(g_file_read_link("/proc/self/exe", nullptr));
    GCharPtr found(g_find_program_in_path("vantarel"));
    if (!self) return "vantarel --toggle";
    if (found) {
        std::unique_ptr<char, decltype(&std::free)> real(realpath(found.get(), nullptr),
                                                         &std::free);
        if (real && std::string(real.get()) == self.get()) return "vantarel --toggle";
    }
    const std::string path = self.get();
    // Quoted only where a shell would split or expand it.
    if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                               "0123456789/._+-") == std::string::npos)
        return path + " --toggle";
    GCharPtr quoted(g_shell_quote(self.get()));
    return std::string(quoted.get()) + " --toggle";
}

}  // namespace

platform::HostInfo linuxHostInfo() {
    platform::HostInfo host;
    host.kind = platform::HostInfo::Kind::Linux;
    host.homeDirectory = g_get_home_dir();
    host.configDirectory = g_get_user_config_dir();
    const passwd* entry = getpwuid(getuid());
    host.loginShell = entry && entry->pw_shell && *entry->pw_shell ? entry->pw_shell : "/bin/sh";
    // As the user set it, like everything a link's program sees.
    host.terminalVariable = userVariable("TERMINAL").value_or("");
    host.currentDesktop = userVariable("XDG_CURRENT_DESKTOP").value_or("");
    host.swaySocket = !userVariable("SWAYSOCK").value_or("").empty();
    host.hyprlandInstance = !userVariable("HYPRLAND_INSTANCE_SIGNATURE").value_or("").empty();
    host.toggleCommand = toggleCommand();
    return host;
}

}  // namespace vantarel::gtk
