/*
 * Runs links through executeLink and looks at what comes out: console lines, recorded launches,
 * board notices and desktop notifications. The app starts on the sample library in SetUp, and the
 * tests then change the library, the host or the launcher's answers through app and fp before the
 * next run. Plans are built elsewhere; here it matters that the right link is found, its plan
 * handed to the launcher and a failure told in one place.
 */
#include "launch/launch_plan.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

class ExecuteTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
    // Console and launches are emptied first, so size checks on them cover this run alone.
    // Notices, sent notifications and preference writes are not reset and add up over the runs of
    // a test.
    std::vector<std::string> runLink(const std::string& id) {
        fp.console.lines.clear();
        fp.launcher.launches.clear();
        app->executeLink(id);
        return fp.console.lines;
    }
    // Notices the board page was asked to show.
    std::vector<std::string> notices() {
        std::vector<std::string> shown;
        // Each notice becomes its serialised text, which lets a test search it for a substring
        // without knowing its fields.
        for (const auto& notice : boardNotices()) shown.push_back(notice.dump());
        return shown;
    }
};

TEST_F(ExecuteTest, OpenStyleLinkWritesTwoLinesAndStartsItsPlan) {
    EXPECT_EQ(runLink("a1"), (std::vector<std::string>{
                                 "DEBUG: executeLink called with linkId: a1",
                                 "DEBUG: Found link - type: Finder, payload: /tmp"}));
    ASSERT_EQ(fp.launcher.launches.size(), 1u);
    // The planner's own result is the expected value, so this checks the hand-over; what a plan
    // holds is pinned in launch_plan_test.cpp.
    EXPECT_EQ(fp.launcher.launches[0], *linuxLaunchPlan("Finder", "/tmp", fp.platform.host));
    EXPECT_EQ(fp.preferences.writes, 1) << "the run is noted, the library not written";
    EXPECT_EQ(fp.preferences.values.count("launch-history"), 1u);
    EXPECT_TRUE(notices().empty()) << "success stays quiet";
    EXPECT_TRUE(fp.notifications.sent.empty());
}

TEST_F(ExecuteTest, ShellUsesTheLoginShellFromHome) {
    runLink("a2");
    ASSERT_EQ(fp.launcher.launches.size(), 1u);
    const auto& plan = fp.launcher.launches[0];
    ASSERT_EQ(plan.steps.size(), 1u);
    EXPECT_EQ(plan.steps[0].target, "/bin/bash");
    EXPECT_EQ(plan.steps[0].arguments, (std::vector<std::string>{"-l", "-c", "echo 2"}));
    EXPECT_EQ(plan.workingDirectory, "/home/tester");
    EXPECT_TRUE(plan.reportExit);
}

TEST_F(ExecuteTest, TerminalWritesFiveLinesNamingTheTerminalThatRan) {
    // The raw string keeps the backslash as it stands. On a Linux host the "Escaped payload" line
    // must repeat it unchanged, unlike on the Mac host below.
    app->groups[1].edit().links[0].payload = R"(echo "a\b")";
    EXPECT_EQ(runLink("b1"),
              (std::vector<std::string>{
                  "DEBUG: executeLink called with linkId: b1",
                  R"(DEBUG: Found link - type: Terminal, payload: echo "a\b")",
                  "DEBUG: Executing Terminal command...",
                  R"(DEBUG: Escaped payload: echo "a\b")",
                  "DEBUG: x-terminal-emulator process started",
              }));
    // Terminals that are not installed are passed over in plan order, so the fourth one starts and
    // is the one named.
    fp.launcher.notInstalled = {"x-terminal-emulator", "gnome-terminal", "konsole"};
    EXPECT_EQ(runLink("b1").back(), "DEBUG: xfce4-terminal process started");

    fp.launcher.notInstalled.clear();
    // A start that fails for another reason than not being installed ends the run: the last line
    // still names the first terminal, and no later one is tried.
    fp.launcher.failWith = "Failed to execute child process (Permission denied)";
    EXPECT_EQ(runLink("b1").back(),
              "DEBUG: x-terminal-emulator error: Failed to execute child process (Permission "
              "denied)");
    // The two successful runs above left no notice, so the single one belongs to the failed start.
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_NE(notices()[0].find("Permission denied"), std::string::npos);
}

TEST_F(ExecuteTest, MacHostWritesTheAppleScriptLines) {
    // The host is swapped after the app has started, so the run has to read it at the time of the
    // click.
    fp.platform.host = {platform::HostInfo::Kind::MacOS, "/Users/me", "", ""};
    app->groups[1].edit().links[0].payload = R"(say "hi" \ )";
    auto lines = runLink("b1");
    // Each quote gains a backslash and the lone backslash is doubled. Using at() makes a run with
    // too few lines fail with an exception instead of reading past the end.
    EXPECT_EQ(lines.at(3), R"(DEBUG: Escaped payload: say \"hi\" \\ )");
    EXPECT_EQ(lines.at(4), "DEBUG: osascript process started");
    // Arguments come in pairs of "-e" and a script line, so index 5 is the third script line, the
    // one that carries the payload.
    EXPECT_EQ(fp.launcher.launches.at(0).steps.at(0).arguments.at(5), R"(do script "say \"hi\" \\ ")");
}

TEST_F(ExecuteTest, MissingLinkAndUnknownType) {
    EXPECT_EQ(runLink("nope"), (std::vector<std::string>{"DEBUG: executeLink called with linkId: nope",
                                                         "DEBUG: Link not found!"}));
    // The trailing space is the point: types are compared exactly, without trimming.
    app->groups[0].edit().links[0].actionType = "Shell ";
    EXPECT_EQ(runLink("a1").back(), "DEBUG: Unknown action type: Shell ");
    EXPECT_TRUE(fp.launcher.launches.empty());
    // Two runs but one notice: the id that was not found is told on the console only.
    ASSERT_EQ(notices().size(), 1u) << "a link that cannot start is told";
}

TEST_F(ExecuteTest, EarlierGroupWinsForSharedIdentifiers) {
    // Three links end up answering to "a2": the one with "echo 2", a copy appended to group 0 with
    // payload "later", and the first link of group 1. The first match in library order has to run.
    app->groups[1].edit().links[0].id = "a2";
    app->groups[0].edit().links.push_back(app->groups[0]->links[0]);
    app->groups[0].edit().links.back().id = "a2";
    app->groups[0].edit().links.back().payload = "later";
    runLink("a2");
    ASSERT_EQ(fp.launcher.launches.size(), 1u);
    EXPECT_EQ(fp.launcher.launches[0].steps.at(0).arguments.back(), "echo 2");
}

// Where a failure is told: in the board while it is on screen, else on the desktop.
TEST_F(ExecuteTest, FailuresAreToldWhereTheUserLooks) {
    const std::string title = app->groups[0]->links[0].title;
    // "/tmp" is the path the plan of link a1 requires, so the run fails before anything opens.
    fp.launcher.missingPaths = {"/tmp"};
    EXPECT_EQ(runLink("a1").size(), 2u) << "the DEBUG lines stay as they are";
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_NE(notices()[0].find("No such file or folder: /tmp"), std::string::npos);
    EXPECT_NE(notices()[0].find(title), std::string::npos);
    EXPECT_TRUE(fp.notifications.sent.empty());

    mainWindow().orderOut();
    runLink("a1");
    // Still the notice of the first run; with the window off screen the second failure goes to the
    // desktop instead.
    EXPECT_EQ(notices().size(), 1u);
    ASSERT_EQ(fp.notifications.sent.size(), 1u);
    EXPECT_NE(fp.notifications.sent[0].title.find(title), std::string::npos);
    EXPECT_EQ(fp.notifications.sent[0].body, "No such file or folder: /tmp");
}

TEST_F(ExecuteTest, AFailedShellCommandIsToldWithItsLastErrorLines) {
    runLink("a2");
    // The handler is there because a Shell plan asks for its exit to be reported.
    ASSERT_TRUE(fp.launcher.lastExitHandler);
    mainWindow().orderOut();
    fp.launcher.lastExitHandler({2, "grep: x: No such file or directory"});
    // Shells report a child killed by a signal as 128 plus its number, so 137 must be told as
    // signal 9 and not as an exit status.
    fp.launcher.lastExitHandler({128 + 9, ""});
    ASSERT_EQ(fp.notifications.sent.size(), 2u);
    EXPECT_NE(fp.notifications.sent[0].title.find("exit status 2"), std::string::npos);
    EXPECT_EQ(fp.notifications.sent[0].body, "grep: x: No such file or directory");
    EXPECT_NE(fp.notifications.sent[1].title.find("signal 9"), std::string::npos);

    // The controller may be gone by the time a child ends.
    auto handler = fp.launcher.lastExitHandler;
    // The handler was copied out first because it has to outlive the app. Status 1 would normally
    // be told, so a count that stays at two shows that the late call did nothing.
    app.reset();
    handler({1, "late"});
    EXPECT_EQ(fp.notifications.sent.size(), 2u);
}

}  // namespace
}  // namespace vantarel::testing
