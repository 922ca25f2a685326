// Health checks of a 10,000-link library through the real backend's checker:
// how long until the board gets its marks, and the longest the main loop was
// held up meanwhile (the copy before the worker starts, the marks after).
#include <glib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "bench/desktop/bench_clock.h"
#include "bench/library_generator.h"
#include "platform/fake/fake_platform.h"
#include "platform/gtk/gtk_health.h"
#include "platform/gtk/gtk_services.h"

using namespace vantarel;
using bench::Clock;
using bench::ms;
using bench::threadCpuMs;

namespace {

// One check's figures, times in milliseconds. longestGap is wall-clock time and longestWork the
// main thread's CPU time, both taken over the same stretches: the gap also grows while the system
// gives the core to another thread, the work does not.
struct Run {
    double total = 0, request = 0, longestGap = 0, longestWork = 0;
    std::size_t marks = 0;
};

// Works on its own copy, so the caller's samples keep their order. For an even count it gives the
// upper of the two middle values: 10 runs read index 5, the sixth smallest. v must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // health_figures [runs] [groups of 20 links]: 10 runs of 10,000 links by default.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const int groupCount = argc > 2 ? std::atoi(argv[2]) : 500;
    fake::FakePlatform fp;
    gtk::GtkHealthChecker checker;
    // The checker and the host information are the real ones. The main queue is a fake, so a task
    // posted to it waits until the code below runs it.
    platform::Platform platform{fp.application, fp.mainQueue,   fp.console,    fp.preferences,
                                fp.resources,   fp.windows,     fp.modal,      fp.launcher,
                                checker,        fp.notifications, fp.files,    fp.statusBar,
                                fp.keyMonitors, fp.loginItem,   fp.appIndex,   gtk::linuxHostInfo()};
    const std::string page = g_get_tmp_dir() + std::string("/vantarel-health-main.html");
    std::ofstream(page) << "<main>{{GROUPS_JSON}}</main>";
    fp.resources.paths["main.html"] = page;
    auto app = std::make_shared<AppDelegate>(platform);
    app->applicationDidFinishLaunching();
    app->groups = bench::generateLibrary(groupCount, 20);
    // Must follow the launch, since front() needs a web view that already exists. The groups are
    // also set after the launch, so the generated library replaces whatever start-up put there.
    auto& view = *fp.windows.webViews.front();

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::vector<Run> results;
    for (int r = 0; r < runs; ++r) {
        Run run;
        fp.mainQueue.drain();  // what start-up left queued
        // Counted after the drain, so a script evaluated by start-up's leftovers is not taken for
        // this run's marks.
        const std::size_t before = view.evaluated.size();
        const auto start = Clock::now();
        app->checkLinkHealth();
        run.request = ms(Clock::now() - start);
        // An idle callback runs whenever the loop is free: the gap between two
        // of them is the longest anything else held the main thread.
        struct Watch {
            // The idle callback is a plain C function pointer and cannot capture, so its state
            // travels in this struct. It may live on the stack because the loop is left only by
            // the callback's own quit, in the turn that also removes the source. The clock starts
            // after the request, which is timed apart.
            Clock::time_point last;
            double longest = 0;
            double lastCpu = 0;
            double longestCpu = 0;
            fake::FakeWebView* view;
            std::size_t before;
            GMainLoop* loop;
            fake::FakeMainQueue* queue;
        } watch{Clock::now(), 0, threadCpuMs(), 0, &view, before, loop, &fp.mainQueue};
        g_idle_add(
            [](gpointer data) -> gboolean {
                auto* w = static_cast<Watch*>(data);
                const auto now = Clock::now();
                // Turns at 10.0 ms and 10.3 ms make a gap of 0.3 ms; if the thread worked for 0.1
                // ms of it, longestCpu sees only that 0.1.
                w->longest = std::max(w->longest, ms(now - w->last));
                w->last = now;
                const double cpu = threadCpuMs();
                w->longestCpu = std::max(w->longestCpu, cpu - w->lastCpu);
                w->lastCpu = cpu;
                // The controller's queue, one task a turn, as the real main loop runs it.
                if (!w->queue->tasks.empty()) {
                    // Moved out and popped before it runs, so a task that posts another finds the
                    // queue in order.
                    auto task = std::move(w->queue->tasks.front());
                    w->queue->tasks.pop_front();
                    task();
                    const auto ran = Clock::now();
                    // The task is measured as a stretch of its own. Moving last to its end keeps
                    // the next turn from counting it again.
                    w->longest = std::max(w->longest, ms(ran - now));
                    w->last = ran;
                    const double after = threadCpuMs();
                    w->longestCpu = std::max(w->longestCpu, after - w->lastCpu);
                    w->lastCpu = after;
                }
                // One more evaluated script than before the request means the page has been handed
                // its marks; until then the callback keeps its place in the loop.
                if (w->view->evaluated.size() == w->before) return G_SOURCE_CONTINUE;
                g_main_loop_quit(w->loop);
                return G_SOURCE_REMOVE;
            },
            &watch);
        g_main_loop_run(loop);
        run.total = ms(Clock::now() - start);
        run.longestGap = watch.longest;
        run.longestWork = watch.longestCpu;
        // Counts the colons in the last evaluated script, not parsed entries, so the figure is
        // approximate.
        run.marks = static_cast<std::size_t>(std::count(view.evaluated.back().begin(),
                                                        view.evaluated.back().end(), ':'));
        results.push_back(run);
    }
    // Split by figure, so each row has its own median and maximum, which may come from different
    // runs.
    std::vector<double> total, request, gap, work;
    for (const auto& r : results) {
        total.push_back(r.total);
        request.push_back(r.request);
        gap.push_back(r.longestGap);
        work.push_back(r.longestWork);
    }
    const std::string heading =
        "health checks, " + std::to_string(groupCount * 20) + " links (GIO probe, one worker)";
    std::printf("%-58s %9s %9s %5s\n", heading.c_str(), "median", "max", "runs");
    std::printf("%-58s %7.2f ms %7.2f ms %5d\n", "request -> marks handed to the page", median(total),
                *std::max_element(total.begin(), total.end()), runs);
    std::printf("%-58s %7.2f ms %7.2f ms %5d  target < 2 ms\n",
                "main thread: the request itself (copy of the links)", median(request),
                *std::max_element(request.begin(), request.end()), runs);
    std::printf("%-58s %7.2f ms %7.2f ms %5d  target < 2 ms\n",
                "main thread: longest hold-up while checking (marks incl.)", median(gap),
                *std::max_element(gap.begin(), gap.end()), runs);
    std::printf("%-58s %7.2f ms %7.2f ms %5d  target < 2 ms\n",
                "main thread: longest work between two turns (its CPU time)", median(work),
                *std::max_element(work.begin(), work.end()), runs);
    std::printf("links marked as unable to work: about %zu\n", results.back().marks);
    g_main_loop_unref(loop);
    return 0;
}
