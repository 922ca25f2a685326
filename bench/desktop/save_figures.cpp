// A drag saved through the real file store: the group is moved and the library
// written into a temporary folder by the backend's writer thread (encode,
// temporary file, fsync, rename). Reports, per library size, the main thread's
// share (the move, the undo step and the hand-off to the writer), the whole
// write until it is on disk, and the main thread's share of hearing the outcome.
#include <glib.h>
#include <glib/gstdio.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "bench/desktop/bench_clock.h"
#include "bench/library_generator.h"
#include "library/json_form.h"
#include "library/store.h"
#include "platform/fake/fake_platform.h"
#include "platform/gtk/gtk_preferences.h"
#include "platform/gtk/gtk_services.h"

using namespace vantarel;
using bench::Clock;
using bench::ms;
using bench::threadCpuMs;

namespace {

// One sample per counted run, in milliseconds. write starts at the move and so includes handOff;
// outcome starts only when the write is done.
struct Figures {
    std::vector<double> handOff, handOffCpu, write, outcome;
};

// Sorts a copy and takes the upper middle value of an even count: 20 runs read index 10. Like
// maximum, it needs at least one sample.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double maximum(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void row(const char* what, const std::vector<double>& v, const char* note = "") {
    std::printf("  %-52s %8.2f ms %8.2f ms %5zu %s\n", what, median(v), maximum(v), v.size(), note);
}

// Runs what the writer thread queued for the main loop: the outcome's delivery.
void drainMainLoop() {
    // With FALSE the call does not wait: it returns false once nothing is ready, which ends the
    // loop. An outcome queued later would be missed, so the write has to be waited for first.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// Empties the folder depth first, because g_rmdir removes only an empty directory. A folder that
// cannot be opened is left alone.
void removeFolder(const std::string& folder) {
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir) return;
    while (const char* name = g_dir_read_name(dir)) {
        const std::string path = folder + "/" + name;
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) removeFolder(path);
        else g_unlink(path.c_str());
    }
    g_dir_close(dir);
    g_rmdir(folder.c_str());
}

// A file that cannot be read or decoded counts as different, just like one holding another
// library.
bool storedEquals(const std::string& path, const Library& groups) {
    gchar* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &text, &length, nullptr)) return false;
    const auto stored = decodeLibrary(std::string_view(text, length));
    g_free(text);
    return stored && *stored == groups;
}

// Moves the same middle group on every run (index 25 of 50 for 1000 links), each time to a new x,
// from 99 in the warm-up upwards, so that no run repeats the position before it.
Figures measure(int groupCount, int runs, const std::string& folder) {
    fake::FakePlatform fp;
    gtk::FilePreferences preferences(folder);
    platform::Platform platform{fp.application, fp.mainQueue,   fp.console,    preferences,
                                fp.resources,   fp.windows,     fp.modal,      fp.launcher,
                                fp.healthChecker, fp.notifications, fp.files,    fp.statusBar,
                                fp.keyMonitors, fp.loginItem,   fp.appIndex,   gtk::linuxHostInfo()};
    auto app = std::make_shared<AppDelegate>(platform);
    app->groups = bench::generateLibrary(groupCount, 20);
    const std::string id = app->groups[static_cast<std::size_t>(groupCount / 2)]->id;
    Figures f;
    for (int r = -1; r < runs; ++r) {  // the first is a warm-up
        // The CPU readings enclose the wall-clock ones, so reading the CPU clock does not lengthen
        // the wall figure.
        const double cpu = threadCpuMs();
        const auto start = Clock::now();
        app->moveGroup(id, 100 + r, 40);
        const auto handedOff = Clock::now();
        const double handOffCpu = threadCpuMs() - cpu;
        // Blocks until the writer is done, so writes of successive runs do not overlap and the
        // drain below finds the outcome queued.
        preferences.waitForWrites();
        const auto written = Clock::now();
        drainMainLoop();
        const auto told = Clock::now();
        // The warm-up goes through the whole write and delivery before it is dropped, leaving
        // nothing pending for the first counted run.
        if (r < 0) continue;
        f.handOff.push_back(ms(handedOff - start));
        f.handOffCpu.push_back(handOffCpu);
        f.write.push_back(ms(written - start));
        f.outcome.push_back(ms(told - written));
    }
    // Checked once, after the last run and outside the timing. A mismatch ends the program before
    // this size's figures are printed.
    if (!storedEquals(folder + "/library.json", app->groups)) {
        std::fprintf(stderr, "the stored library is not the last state\n");
        std::exit(1);
    }
    return f;
}

}  // namespace

// At least one run is forced, since the median and maximum need a sample. Each size gets a fresh
// temporary folder.
int main(int argc, char** argv) {
    // save_figures [runs] [sizes in links, comma-separated]
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::string sizes = argc > 2 ? argv[2] : "1000,10000,50000";
    std::printf("a drag saved through the file store; %d runs each   %9s %11s %5s\n", runs,
                "median", "max", "runs");
    gchar** each = g_strsplit(sizes.c_str(), ",", -1);
    for (gchar** size = each; *size; ++size) {
        const int links = std::atoi(*size);
        // Less than one full group leaves nothing to move. This also skips text that is no number,
        // which atoi turns into 0.
        if (links < 20) continue;
        gchar* made = g_dir_make_tmp("vantarel-save-XXXXXX", nullptr);
        if (!made) return 1;
        const std::string folder = made;
        g_free(made);
        const Figures f = measure(links / 20, runs, folder + "/store");
        // By now measure has returned and its preferences object is gone, so the store is removed
        // only after its last user.
        removeFolder(folder);
        std::printf("%d links (%d groups of 20)\n", links, links / 20);
        row("main thread: move + undo step + hand-off (wall)", f.handOff, "target < 4 ms");
        row("main thread: move + undo step + hand-off (CPU)", f.handOffCpu);
        row("whole write: move -> on disk (encode, fsync, rename)", f.write);
        row("main thread: hearing the outcome", f.outcome);
    }
    g_strfreev(each);
    return 0;
}
