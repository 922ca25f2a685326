// The backend's services that need no display: preferences on disk,
// template lookup and process starting.
#include <gtest/gtest.h>
#include <glib.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gtk/gtk_preferences.h"
#include "platform/gtk/gtk_processes.h"
#include "platform/gtk/gtk_resources.h"

namespace fs = std::filesystem;
using vantarel::gtk::FilePreferences;

namespace {

class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        char* made = g_dir_make_tmp("vantarel-services-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        root = made;
        g_free(made);
    }
    void TearDown() override {
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path root;
};

using Preferences = Scratch;

TEST_F(Preferences, CreatesItsFolderPrivateAndKeepsTheLibraryAsReadableJson) {
    FilePreferences prefs((root / "config" / "vantarel").string());
    EXPECT_FALSE(prefs.dataForKey("shortcutGroups"));
    ASSERT_TRUE(prefs.setData("shortcutGroups", "[{\"id\":\"é\"}]"));
    EXPECT_EQ(read(root / "config" / "vantarel" / "library.json"), "[{\"id\":\"é\"}]");
    EXPECT_EQ(fs::status(root / "config" / "vantarel").permissions() & fs::perms::all,
              fs::perms::owner_all);
    EXPECT_EQ(prefs.dataForKey("shortcutGroups"), "[{\"id\":\"é\"}]");
    // The atomic replace leaves no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "config" / "vantarel"),
                            fs::directory_iterator()), 1);
}

TEST_F(Preferences, StringKeysOfAnyTextRoundTrip) {
    FilePreferences prefs(root.string());
    const std::pair<std::string, std::string> cases[] = {
        {"lastBrowsePath_Finder", "/home/user/My Files"},
        {"lastBrowsePath_", "/"},
        {"lastBrowsePath_a=b[c]\n#", "line\nbreak and ; semicolon"},
        {"lastBrowsePath_finder", "differs only in case"},
        {"lastBrowsePath_App", "/usr/share/applications"},
    };
    for (const auto& [key, value] : cases) ASSERT_TRUE(prefs.setString(key, value)) << key;
    FilePreferences reread(root.string());
    for (const auto& [key, value] : cases) EXPECT_EQ(reread.stringForKey(key), value) << key;
    EXPECT_FALSE(reread.stringForKey("lastBrowsePath_Terminal"));
}

TEST_F(Preferences, AnUnwritableFolderRefusesWritesAndKeepsWhatWasThere) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    FilePreferences prefs(root.string());
    ASSERT_TRUE(prefs.setData("shortcutGroups", "[]"));
    fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(prefs.setData("shortcutGroups", "[1]"));
    EXPECT_FALSE(prefs.setString("k", "v"));
    EXPECT_EQ(prefs.dataForKey("shortcutGroups"), "[]");
}

TEST_F(Preferences, AFolderThatCannotBeMadeRefusesWrites) {
    std::ofstream(root / "file") << "x";
    FilePreferences prefs((root / "file" / "vantarel").string());
    EXPECT_FALSE(prefs.setData("shortcutGroups", "[]"));
    EXPECT_FALSE(prefs.setString("k", "v"));
}

TEST_F(Preferences, KeepAsideCopiesAndNeverOverwritesAnEarlierCopy) {
    FilePreferences prefs(root.string());
    EXPECT_FALSE(prefs.keepAside("shortcutGroups"));  // nothing stored
    ASSERT_TRUE(prefs.setData("shortcutGroups", "first {broken"));
    auto first = prefs.keepAside("shortcutGroups");
    ASSERT_TRUE(prefs.setData("shortcutGroups", "second {broken"));
    auto second = prefs.keepAside("shortcutGroups");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(read(*first), "first {broken");
    EXPECT_EQ(read(*second), "second {broken");
    EXPECT_EQ(fs::path(*first).parent_path(), root);
    EXPECT_TRUE(fs::path(*first).filename().string().starts_with("library.unreadable-"));
    EXPECT_EQ(fs::path(*first).extension(), ".json");
    EXPECT_EQ(prefs.dataForKey("shortcutGroups"), "second {broken");  // the original stays
}

using Resources = Scratch;

TEST_F(Resources, TheFirstFolderHoldingTheFileWins) {
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    std::ofstream(root / "b" / "main.html") << "b";
    std::ofstream(root / "b" / "dialog.html") << "b";
    std::ofstream(root / "a" / "dialog.html") << "a";
    vantarel::gtk::FolderResources resources({(root / "a").string(), (root / "b").string()});
    EXPECT_EQ(resources.pathForResource("dialog", "html"), (root / "a" / "dialog.html").string());
    EXPECT_EQ(resources.pathForResource("main", "html"), (root / "b" / "main.html").string());
    EXPECT_FALSE(resources.pathForResource("group-dialog", "html"));
}

TEST(ResourceFolders, TheEnvironmentIsTheWholeSearch) {
    g_setenv("VANTAREL_RESOURCES", "/somewhere/templates", TRUE);
    auto folders = vantarel::gtk::defaultResourceFolders();
    g_unsetenv("VANTAREL_RESOURCES");
    EXPECT_EQ(folders, std::vector<std::string>{"/somewhere/templates"});
}

TEST(ResourceFolders, WithoutTheEnvironmentBesideTheProgramComesFirst) {
    g_unsetenv("VANTAREL_RESOURCES");
    auto folders = vantarel::gtk::defaultResourceFolders();
    ASSERT_EQ(folders.size(), 3u);
    const auto exeDir = fs::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(folders[0], (exeDir / "resources").string());
    EXPECT_EQ(folders[1], (exeDir / ".." / "share" / "vantarel").string());
}

TEST(Processes, StartsDetachedAndReapsTheChild) {
    vantarel::gtk::SpawnProcesses processes;
    auto started = processes.launch("true", {});
    EXPECT_TRUE(started.started);
    EXPECT_TRUE(started.error.empty());
    auto missing = processes.launch("/nonexistent/program", {"a b"});
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error.find("nonexistent"), std::string::npos) << missing.error;
    // The child watch reaps "true" from the main loop. waitid with WNOWAIT
    // looks without reaping, so only the backend can make the child go away.
    auto noChildLeft = [] {
        siginfo_t info{};
        return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
    };
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!noChildLeft() && g_get_monotonic_time() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(10000);
    }
    EXPECT_TRUE(noChildLeft());
}

// The child must not hold the program's descriptors (an X or bus connection
// kept open by a long-running command) nor run with its blocked or ignored
// signals (a command that cannot be stopped with Ctrl-C or kill).
TEST_F(Scratch, TheChildGetsOnlyTheStandardStreamsAndDefaultSignals) {
    const int inherited = open("/dev/null", O_RDONLY);  // no close-on-exec
    ASSERT_GE(inherited, 3);
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    struct sigaction ignore {}, before{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR2, &ignore, &before);

    // The shell reports on descriptors; grep, which unlike a shell leaves its
    // signal mask alone, on signals (through standard output, inherited).
    const fs::path descriptors = root / "descriptors", signals = root / "signals";
    const std::string script = "{ [ -e /proc/self/fd/" + std::to_string(inherited) +
                               " ] && echo open || echo closed; } > '" + descriptors.string() +
                               ".part' && mv '" + descriptors.string() + ".part' '" +
                               descriptors.string() + "'";
    vantarel::gtk::SpawnProcesses processes;
    const auto shell = processes.launch("/bin/sh", {"-c", script});
    const int output = open(signals.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int savedStdout = dup(1);
    dup2(output, 1);
    const auto grep = processes.launch("grep", {"-E", "^Sig(Blk|Ign)", "/proc/self/status"});
    dup2(savedStdout, 1);
    close(savedStdout);
    close(output);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    sigaction(SIGUSR2, &before, nullptr);
    close(inherited);
    ASSERT_TRUE(shell.started) << shell.error;
    ASSERT_TRUE(grep.started) << grep.error;

    auto lineCount = [&] {
        const auto text = read(signals);
        return std::count(text.begin(), text.end(), '\n');
    };
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while ((!fs::exists(descriptors) || lineCount() < 2) && g_get_monotonic_time() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(10000);
    }
    std::istringstream lines(read(signals));
    std::string blockedLine, ignoredLine;
    std::getline(lines, blockedLine);
    std::getline(lines, ignoredLine);
    const std::string descriptor = read(descriptors);
    EXPECT_EQ(descriptor, "closed\n");
    auto hasSignal = [](const std::string& line, int signal) {
        const auto mask = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
        return (mask >> (signal - 1) & 1) != 0;
    };
    ASSERT_EQ(blockedLine.rfind("SigBlk:", 0), 0u) << blockedLine;
    ASSERT_EQ(ignoredLine.rfind("SigIgn:", 0), 0u) << ignoredLine;
    EXPECT_FALSE(hasSignal(blockedLine, SIGUSR1)) << blockedLine;
    EXPECT_FALSE(hasSignal(ignoredLine, SIGUSR2)) << ignoredLine;
}

}  // namespace
