/*
 * Runs health checks away from the main loop. check() puts a heap-allocated Check on a pool of one
 * thread, runCheck() does the work there with a probe of its own, and an idle callback hands the
 * report to done on the main loop. The Check has one owner at a time, and the idle source deletes
 * it in the end.
 */
#include "platform/gtk/gtk_health.h"

#include "platform/gtk/gtk_app_lookup.h"

namespace vantarel::gtk {
namespace {

struct Check {
    std::function<std::string(platform::HealthProbe&)> work;
    std::function<void(std::string)> done;
    std::string report;
};

gboolean deliver(gpointer data) {
    auto* check = static_cast<Check*>(data);
    check->done(std::move(check->report));
    return G_SOURCE_REMOVE;
}

void runCheck(gpointer data, gpointer) {
    auto* check = static_cast<Check*>(data);
    GioHealthProbe probe;
    check->report = check->work(probe);
    // Default priority idles run in the order added.
    g_idle_add_full(G_PRIORITY_DEFAULT, deliver, check,
                    [](gpointer done) { delete static_cast<Check*>(done); });
}

}  // namespace

bool GioHealthProbe::pathExists(const std::string& path) {
    return !path.empty() && g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

bool GioHealthProbe::stepAvailable(const platform::LaunchStep& step) { return stepInstalled(step); }

bool GioHealthProbe::commandFound(const std::string& name) { return !executableFor(name).empty(); }

GtkHealthChecker::GtkHealthChecker()
    : worker_(g_thread_pool_new(runCheck, nullptr, 1, FALSE, nullptr)) {}

// Queued checks are finished, not dropped, before this returns; a report already posted to the
// main loop can still reach its done afterwards.
GtkHealthChecker::~GtkHealthChecker() { g_thread_pool_free(worker_, FALSE, TRUE); }

void GtkHealthChecker::check(std::function<std::string(platform::HealthProbe&)> work,
                             std::function<void(std::string)> done) {
    g_thread_pool_push(worker_, new Check{std::move(work), std::move(done), {}}, nullptr);
}

}  // namespace vantarel::gtk
