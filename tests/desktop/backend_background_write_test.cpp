// The library is written by a worker thread: in order, through links, told
// back on the main loop, and never taken for another program's change.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "backend_test_support.h"
#include "library/store.h"
#include "platform/gtk/gtk_preferences.h"

using vantarel::gtk::FilePreferences;
using vantarel::platform::Encoded;
using vantarel::platform::WriteOutcome;
using namespace backend_test;

namespace {

using BackgroundWrite = Scratch;

// Runs the main loop until `done` holds or `seconds` pass.
bool runLoopUntil(const std::function<bool()>& done, double seconds) {
    // The clock counts microseconds, so 0.6 seconds become 600000. It is monotonic, so a change of
    // the system time neither shortens nor stretches the wait.
    const gint64 end = g_get_monotonic_time() + static_cast<gint64>(seconds * G_USEC_PER_SEC);
    while (!done() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
    // Asked once more after the loop, so a condition met by the very last turn still counts. A
    // condition that is never true makes this a plain wait with the loop running.
    return done();
}

std::string contents(const fs::path& path) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(BackgroundWrite, WritesLandInOrderThroughTheLinkAndAreToldOnTheMainLoop) {
    fs::create_directories(root / "real");
    fs::create_directories(root / "store");
    // The link is made before its target exists, so the first write has to create the file at the
    // far end and leave the link in place.
    fs::create_symlink(root / "real" / "library.json", root / "store" / "library.json");
    FilePreferences prefs((root / "store").string());
    std::vector<std::string> told;
    const std::thread::id mainThread = std::this_thread::get_id();
    bool toldOnMain = true;
    // The pointer is captured by value in both callbacks, because they may run after the loop
    // variable has gone.
    for (const char* bytes : {"[1]", "[2]", "[3]"}) {
        prefs.setDataInBackground(
            vantarel::kLibraryKey, [bytes] { return Encoded{std::string(bytes), ""}; },
            [&, bytes](const WriteOutcome& outcome) {
                // Once false it stays false, so a single outcome told on another thread is not
                // hidden by later ones.
                toldOnMain = toldOnMain && std::this_thread::get_id() == mainThread;
                told.push_back(std::string(bytes) + (outcome.ok ? " ok" : " " + outcome.error));
            });
    }
    // Returns when the three writes are on disk. Their outcomes are still queued, as this call
    // does not turn the main loop.
    prefs.waitForWrites();
    // The file can show only which write came last. The order of all three is checked through the
    // outcomes.
    EXPECT_EQ(contents(root / "real" / "library.json"), "[3]");
    EXPECT_TRUE(fs::is_symlink(root / "store" / "library.json"));
    EXPECT_TRUE(told.empty()) << "outcomes wait for the main loop";
    ASSERT_TRUE(runLoopUntil([&] { return told.size() == 3; }, 5));
    EXPECT_EQ(told, (std::vector<std::string>{"[1] ok", "[2] ok", "[3] ok"}));
    EXPECT_TRUE(toldOnMain);
}

TEST_F(BackgroundWrite, FailuresComeBackInWordsAndLeaveTheFileAlone) {
    FilePreferences prefs(root.string());
    // Gives the file known contents, so that a failed write which touched it would show.
    ASSERT_TRUE(prefs.setData(vantarel::kLibraryKey, "[0]").ok);
    std::vector<WriteOutcome> told;
    // The encoder returns no bytes but a reason. Nothing may be written then, and the reason must
    // reach the outcome unchanged.
    prefs.setDataInBackground(
        vantarel::kLibraryKey, [] { return Encoded{std::nullopt, "not valid UTF-8"}; },
        [&](const WriteOutcome& outcome) { told.push_back(outcome); });
    prefs.waitForWrites();
    ASSERT_TRUE(runLoopUntil([&] { return told.size() == 1; }, 5));
    EXPECT_FALSE(told[0].ok);
    EXPECT_EQ(told[0].error, "not valid UTF-8");
    EXPECT_EQ(contents(root / "library.json"), "[0]");
}

TEST_F(BackgroundWrite, OurOwnWritesAreNotAnotherProgramsChange) {
    FilePreferences prefs(root.string());
    ASSERT_TRUE(prefs.setData(vantarel::kLibraryKey, "[0]").ok);
    int outside = 0;
    // The watch starts after "[0]" is stored, so just the five background writes are on trial.
    prefs.watch(vantarel::kLibraryKey, [&] { ++outside; });
    int written = 0;
    for (int i = 1; i <= 5; ++i) {
        prefs.setDataInBackground(
            vantarel::kLibraryKey,
            [i] { return Encoded{"[" + std::to_string(i) + "]", ""}; },
            [&](const WriteOutcome&) { ++written; });
    }
    // The outcomes come first, then a further wait: a false alarm could still arrive after the
    // last write was reported.
    ASSERT_TRUE(runLoopUntil([&] { return written == 5; }, 5));
    runLoopUntil([] { return false; }, 0.6);  // past the watch's quiet time
    EXPECT_EQ(outside, 0);

    // A write from outside must be noticed, which proves the zero above does not come from a watch
    // that never fires. The temporary stream closes at the end of the statement, so the text is in
    // the file before the wait begins.
    std::ofstream(root / "library.json", std::ios::trunc) << "[\"theirs\"]";
    EXPECT_TRUE(runLoopUntil([&] { return outside == 1; }, 3));
}

}  // namespace
