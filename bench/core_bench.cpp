// In-process figures of the core on large libraries (groups of 20 links).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "app/app_delegate.h"
#include "bench/library_generator.h"
#include "library/json_form.h"
#include "platform/fake/fake_platform.h"

namespace vantarel::bench {
namespace {

const Library& bigLibrary() {
    static const Library library = generateLibrary(500, 20);
    return library;
}

const std::string& bigJson() {
    static const std::string json = *encodeLibrary(bigLibrary());
    return json;
}

void BM_EncodeLibrary(benchmark::State& state) {
    for (auto _ : state) {
        auto json = encodeLibrary(bigLibrary());
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bigJson().size()));
}
BENCHMARK(BM_EncodeLibrary)->Unit(benchmark::kMillisecond);

void BM_DecodeLibrary(benchmark::State& state) {
    for (auto _ : state) {
        auto library = decodeLibrary(bigJson());
        if (!library || library->size() != 500) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(library);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bigJson().size()));
}
BENCHMARK(BM_DecodeLibrary)->Unit(benchmark::kMillisecond);

// The board page as rendered from the real template (read from disk each time).
void BM_GenerateHTML(benchmark::State& state) {
    fake::FakePlatform fp;
    const std::filesystem::path source = VANTAREL_BOARD_PAGE;
    const auto temp = std::filesystem::temp_directory_path() / "vantarel-bench-main.html";
    if (std::filesystem::exists(source)) {
        std::filesystem::copy_file(source, temp, std::filesystem::copy_options::overwrite_existing);
    } else {
        std::ofstream(temp) << "<html><script>const GROUPS = {{GROUPS_JSON}};</script></html>";
    }
    fp.resources.paths["main.html"] = temp.string();
    AppDelegate app(fp.platform);
    app.groups = bigLibrary();
    for (auto _ : state) {
        auto page = app.generateHTML();
        if (page.size() < bigJson().size()) state.SkipWithError("library missing from the page");
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_GenerateHTML)->Unit(benchmark::kMillisecond);

// What a drag costs in the core: move one group and save the whole library
// (the fake writes at once, so the encoding is counted too). Argument: links.
void BM_MoveGroupAndSave(benchmark::State& state) {
    fake::FakePlatform fp;
    AppDelegate app(fp.platform);
    const auto groups = static_cast<int>(state.range(0) / 20);
    app.groups = groups == 500 ? bigLibrary() : generateLibrary(groups, 20);
    const std::string id = app.groups[static_cast<std::size_t>(groups / 2)]->id;
    std::int64_t x = 0;
    for (auto _ : state) app.moveGroup(id, ++x, 40);
}
BENCHMARK(BM_MoveGroupAndSave)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The main thread's share of a drag: the move, the undo step and the snapshot
// handed to the writer. The write itself runs untimed, as the worker would.
void BM_MoveGroupHandOff(benchmark::State& state) {
    fake::FakePlatform fp;
    fp.preferences.holdWrites = true;
    AppDelegate app(fp.platform);
    const auto groups = static_cast<int>(state.range(0) / 20);
    app.groups = groups == 500 ? bigLibrary() : generateLibrary(groups, 20);
    const std::string id = app.groups[static_cast<std::size_t>(groups / 2)]->id;
    std::int64_t x = 0;
    for (auto _ : state) {
        app.moveGroup(id, ++x, 40);
        state.PauseTiming();
        if (fp.preferences.runPendingWrites() != 1) state.SkipWithError("no write was handed off");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MoveGroupHandOff)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantarel::bench

BENCHMARK_MAIN();
