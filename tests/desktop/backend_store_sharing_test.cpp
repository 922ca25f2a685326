// One writer per configuration folder, and changes others make to the
// library seen while ours are not.
#include <gtest/gtest.h>
#include <glib.h>
#include <unistd.h>

#include <memory>

#include "platform/gtk/gtk_preferences.h"
#include "store_test_support.h"

using vantarel::gtk::FilePreferences;
using namespace backend_test;

namespace {

constexpr const char* kLibrary = "shortcutGroups";

std::string blockedBy(long pid) {
    return "Another Vantarel (process " + std::to_string(pid) +
           ") is using this library; changes here will not be saved.";
}

using StoreLock = Scratch;

TEST_F(StoreLock, ASecondInstanceInThisProcessMayNotWriteUntilTheFirstEnds) {
    // Held by pointer so that the test can end it, and with it the lock, while the second instance
    // lives on.
    auto first = std::make_unique<FilePreferences>(root.string());
    ASSERT_TRUE(first->setData(kLibrary, "[1]").ok);
    EXPECT_FALSE(first->writeBlocked());

    FilePreferences second(root.string());
    // The process named is our own, so the lock works between instances; a record lock owned by
    // the process as a whole would have let the second one in.
    EXPECT_EQ(second.writeBlocked(), blockedBy(getpid()));
    const auto refused = second.setData(kLibrary, "[2]");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, blockedBy(getpid()));
    EXPECT_FALSE(second.setString("k", "v"));
    EXPECT_EQ(readFile(root / "library.json"), "[1]");
    // The refused string must not even have made its file.
    EXPECT_FALSE(fs::exists(root / "settings.ini"));

    first.reset();
    // The second instance is not made again: it has to find the lock free by itself once the first
    // is gone.
    EXPECT_FALSE(second.writeBlocked());
    EXPECT_TRUE(second.setData(kLibrary, "[2]").ok);
}

TEST_F(StoreLock, AnotherProcessHoldingTheFolderKeepsUsFromWriting) {
    // The child says on `ready` that it holds the folder, and the parent lets it go by closing
    // `release`, so neither side relies on timing.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        close(ready[0]);
        // Without this the child would hold a write end itself, and its read below would never see
        // the end of the pipe.
        close(release[1]);
        FilePreferences prefs(root.string());
        const char answer = prefs.setData(kLibrary, "[\"theirs\"]").ok ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        char done;
        (void)!read(release[0], &done, 1);  // until we are let go
        // Ends the child without running destructors or the rest of the test program, which belong
        // to the parent.
        _exit(0);
    }
    // With our copy of the write end closed, a child that dies early makes the read below return 0
    // instead of waiting forever.
    close(ready[1]);
    close(release[0]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    FilePreferences ours(root.string());
    EXPECT_EQ(ours.writeBlocked(), blockedBy(holder));
    EXPECT_EQ(ours.setData(kLibrary, "[\"ours\"]").error, blockedBy(holder));
    EXPECT_EQ(readFile(root / "library.json"), "[\"theirs\"]");

    close(release[1]);
    int status = 0;
    // The child keeps the folder until it has ended, so our write has to come after this.
    waitpid(holder, &status, 0);
    close(ready[0]);
    EXPECT_TRUE(ours.setData(kLibrary, "[\"ours\"]").ok);
}

TEST_F(StoreLock, ProgramsWeStartDoNotHoldIt) {
    FilePreferences prefs(root.string());
    ASSERT_TRUE(prefs.setData(kLibrary, "[]").ok);
    // Left open on purpose: only close-on-exec keeps the lock from the child.
    const char* argv[] = {"/bin/sh", "-c", "for f in /proc/$$/fd/*; do readlink \"$f\"; done",
                          nullptr};
    char* out = nullptr;
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
                             G_SPAWN_LEAVE_DESCRIPTORS_OPEN, nullptr, nullptr, &out, nullptr,
                             nullptr, nullptr));
    const std::string open = out;
    g_free(out);
    // The shell's standard output is the pipe to us, so a listing that worked names at least that
    // one; without it, the missing ".lock" would prove nothing.
    EXPECT_NE(open.find("pipe:"), std::string::npos) << open;  // the listing worked
    EXPECT_EQ(open.find(".lock"), std::string::npos) << open;
}

// --- watching ---

// Runs the main loop for a while.
void pump(int ms) {
    // GLib's clock counts microseconds, hence the factor of 1000.
    const gint64 until = g_get_monotonic_time() + ms * 1000;
    while (g_get_monotonic_time() < until) {
        // Sleeps only when nothing was ready, so waiting events are handled without delay.
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(5000);
    }
}

// What an editor does: a new file renamed over the old one.
void replaceFile(const fs::path& path, const std::string& bytes) {
    writeFile(path.string() + ".new", bytes);
    fs::rename(path.string() + ".new", path);
}

using StoreWatch = Scratch;

TEST_F(StoreWatch, OnlyOthersChangesToTheLibraryAreToldOncePerBurst) {
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "through a link" : "the file itself");
        const fs::path store = root / (linked ? "linked" : "plain");
        fs::create_directories(store);
        fs::path target = store / "library.json";
        if (linked) {
            fs::create_directories(root / "elsewhere");
            target = root / "elsewhere" / "real.json";
            // The link leads nowhere yet; the first save has to make the file at its far end.
            fs::create_symlink(target, store / "library.json");
        }
        FilePreferences prefs(store.string());
        ASSERT_TRUE(prefs.setData(kLibrary, "[1]").ok);
        int calls = 0;
        prefs.watch(kLibrary, [&] { ++calls; });

        ASSERT_TRUE(prefs.setData(kLibrary, "[2]").ok);
        // A call that must not come gives no condition to wait for, hence a fixed time.
        pump(600);
        EXPECT_EQ(calls, 0) << "our own save";

        replaceFile(target, "[3]");
        EXPECT_TRUE(runUntil([&] { return calls == 1; })) << "a file renamed over it";

        // Five writes, "[4]" to "[8]", 20 ms apart.
        for (int i = 4; i < 9; ++i) {
            std::string bytes = "[";
            bytes += std::to_string(i);
            writeFile(target, bytes + "]");
            g_usleep(20000);
        }
        EXPECT_TRUE(runUntil([&] { return calls >= 2; })) << "a burst of writes into it";
        // How many calls a burst costs depends on how the writes were spread
        // over time; what follows counts from whatever it cost.
        pump(500);
        const int afterBurst = calls;

        // The burst ended with "[8]", so this touches the file without changing its content, and
        // the content is what counts.
        writeFile(target, "[8]");  // what is there already
        pump(600);
        EXPECT_EQ(calls, afterBurst) << "the same bytes again";

        // The watch has to outlast the file: with the old one gone, a new one at the same path
        // must still be noticed.
        fs::remove(target);
        replaceFile(target, "[9]");
        EXPECT_TRUE(runUntil([&] { return calls == afterBurst + 1; })) << "deleted and made again";
        EXPECT_TRUE(fs::is_symlink(store / "library.json") == linked);
    }
}

}  // namespace
