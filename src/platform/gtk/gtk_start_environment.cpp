#include "platform/gtk/gtk_start_environment.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <string>

namespace vantarel::gtk {
namespace {

// Without a GPU render node (Xvfb, many virtual machines) WebKit's DMA-BUF
// renderer paints nothing; its shared-memory path works everywhere. A value
// the user set is left alone.
void chooseRenderer() {
    if (g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER")) return;
    bool renderNode = false;
    if (GDir* dir = g_dir_open("/dev/dri", 0, nullptr)) {
        while (const char* name = g_dir_read_name(dir)) {
            const std::string path = std::string("/dev/dri/") + name;
            if (g_str_has_prefix(name, "renderD") && g_access(path.c_str(), R_OK | W_OK) == 0) {
                renderNode = true;
            }
        }
        g_dir_close(dir);
    }
    if (!renderNode) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

// WebKit's system memory monitor reads /proc every few seconds for as long
// as the program runs; a resident tray program should not wake up while idle.
// Each web process still watches its own memory. A value the user set stays.
void quietWhileIdle() { g_setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", FALSE); }

// Wayland launchers hand the focus permission over in XDG_ACTIVATION_TOKEN;
// GTK 3 reads, and forwards from a second start to the running instance, only
// DESKTOP_STARTUP_ID, which it spends on the window it presents next.
void carryActivationToken() {
    const char* token = g_getenv("XDG_ACTIVATION_TOKEN");
    if (token && *token && !g_getenv("DESKTOP_STARTUP_ID"))
        g_setenv("DESKTOP_STARTUP_ID", token, TRUE);
}

}  // namespace

void prepareToolkitEnvironment() {
    carryActivationToken();
    chooseRenderer();
    quietWhileIdle();
}

}  // namespace vantarel::gtk
