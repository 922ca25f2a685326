#pragma once
#include <glib.h>

#include <functional>

// Runs the default main context until `done` holds or `timeoutMs` passes;
// returns whether `done` held.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    const gint64 deadline = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
    while (!done()) {
        if (g_get_monotonic_time() >= deadline) return false;
        // Non-blocking with a short sleep: a blocking iteration could wait
        // past the deadline when nothing arrives.
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
    return true;
}

// Runs the default main context for `ms` milliseconds.
inline void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
}
