// The test watcher as a program of its own, for the end-to-end tests: takes
// org.kde.StatusNotifierWatcher on the session bus, prints "ready" once it
// owns the name and serves until SIGTERM. The tests read the registered
// items through its RegisteredStatusNotifierItems property; every
// registration is kept, so a second item shows even after it has gone.
#include <glib-unix.h>

#include <cstdio>

#include "fake_watcher.h"

int main() {
    FakeWatcher watcher;
    if (!watcher.start()) {
        std::fprintf(stderr, "fake_sni_watcher: cannot own the watcher's name\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(
        SIGTERM,
        [](gpointer data) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}
