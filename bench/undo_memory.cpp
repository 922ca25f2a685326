// What one undo step costs in memory: links deleted one by one from a group of
// 340,000 links, through the board's own delete, each step kept for undo.
//
// Measured (Release, 20 steps, heap held per step and main-thread time per delete):
//   a group's links copied whole by each change:  114,582 KiB   138 ms
//   links in chunks of 256, one chunk copied:         114.5 KiB   9.0 ms
// Peak resident size of the whole run fell from 2.63 GiB to 347 MiB.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "app/app_delegate.h"
#include "bench/library_generator.h"
#include "platform/fake/fake_platform.h"

namespace vantarel::bench {
namespace {

// Bytes the allocator holds for the program, mapped blocks included.
double heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void BM_DeleteLinkUndoStep(benchmark::State& state) {
    const auto links = static_cast<int>(state.range(0));
    fake::FakePlatform fp;
    fp.preferences.holdWrites = true;
    AppDelegate app(fp.platform);
    app.groups = generateLibrary(1, links);
    const std::string groupId = app.groups[0]->id;
    std::vector<std::string> ids;
    for (const auto& link : app.groups[0]->links) ids.push_back(link.id);
    // One step first, so the stored copy of the library is counted on both sides.
    std::size_t next = static_cast<std::size_t>(links / 2);
    app.deleteLinkDirect(groupId, ids[next++]);
    fp.preferences.runPendingWrites();
    const double before = heapInUse();
    std::int64_t steps = 0;
    for (auto _ : state) {
        app.deleteLinkDirect(groupId, ids[next++]);
        state.PauseTiming();
        fp.preferences.runPendingWrites();
        ++steps;
        state.ResumeTiming();
    }
    state.counters["heap_per_step_KiB"] = (heapInUse() - before) / 1024.0 / static_cast<double>(steps);
    if (app.groups[0]->links.size() != static_cast<std::size_t>(links) - 1 - steps)
        state.SkipWithError("a delete did not remove exactly one link");
}
// Fewer steps than undo keeps, so every step is still held when measured.
BENCHMARK(BM_DeleteLinkUndoStep)->Arg(340000)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantarel::bench
