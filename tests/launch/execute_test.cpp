#include "support/fixture.h"

namespace vantarel::testing {
namespace {

class ExecuteTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
    std::vector<std::string> runLink(const std::string& id) {
        fp.console.lines.clear();
        fp.processes.launches.clear();
        app->executeLink(id);
        return fp.console.lines;
    }
};

TEST_F(ExecuteTest, OpenStyleLinkWritesTwoLinesAndStartsOneProcess) {
    EXPECT_EQ(runLink("a1"), (std::vector<std::string>{
                                 "DEBUG: executeLink called with linkId: a1",
                                 "DEBUG: Found link - type: Finder, payload: /tmp"}));
    ASSERT_EQ(fp.processes.launches.size(), 1u);
    EXPECT_EQ(fp.processes.launches[0].executable, "xdg-open");
    EXPECT_EQ(fp.processes.launches[0].arguments, std::vector<std::string>{"/tmp"});
    EXPECT_EQ(fp.preferences.writes, 0);
}

TEST_F(ExecuteTest, ShellUsesTheLoginShell) {
    runLink("a2");
    ASSERT_EQ(fp.processes.launches.size(), 1u);
    EXPECT_EQ(fp.processes.launches[0].executable, "/bin/bash");
    EXPECT_EQ(fp.processes.launches[0].arguments,
              (std::vector<std::string>{"-l", "-c", "echo 2"}));
}

TEST_F(ExecuteTest, TerminalWritesFiveLines) {
    app->groups[1].links[0].payload = R"(echo "a\b")";
    EXPECT_EQ(runLink("b1"),
              (std::vector<std::string>{
                  "DEBUG: executeLink called with linkId: b1",
                  R"(DEBUG: Found link - type: Terminal, payload: echo "a\b")",
                  "DEBUG: Executing Terminal command...",
                  R"(DEBUG: Escaped payload: echo "a\b")",
                  "DEBUG: x-terminal-emulator process started",
              }));
    fp.processes.failWith = "Failed to execute child process (No such file or directory)";
    EXPECT_EQ(runLink("b1").back(),
              "DEBUG: x-terminal-emulator error: Failed to execute child process (No such file or "
              "directory)");
}

TEST_F(ExecuteTest, MacHostWritesTheAppleScriptLines) {
    fp.platform.host = {platform::HostInfo::Kind::MacOS, "/Users/me", ""};
    app->groups[1].links[0].payload = R"(say "hi" \ )";
    auto lines = runLink("b1");
    EXPECT_EQ(lines.at(3), R"(DEBUG: Escaped payload: say \"hi\" \\ )");
    EXPECT_EQ(lines.at(4), "DEBUG: osascript process started");
    EXPECT_EQ(fp.processes.launches.at(0).arguments.at(5), R"(do script "say \"hi\" \\ ")");
}

TEST_F(ExecuteTest, MissingLinkAndUnknownType) {
    EXPECT_EQ(runLink("nope"), (std::vector<std::string>{"DEBUG: executeLink called with linkId: nope",
                                                         "DEBUG: Link not found!"}));
    app->groups[0].links[0].actionType = "Shell ";
    EXPECT_EQ(runLink("a1").back(), "DEBUG: Unknown action type: Shell ");
    EXPECT_TRUE(fp.processes.launches.empty());
}

TEST_F(ExecuteTest, EarlierGroupWinsForSharedIdentifiers) {
    app->groups[1].links[0].id = "a2";
    app->groups[0].links.push_back(app->groups[0].links[0]);
    app->groups[0].links.back().id = "a2";
    app->groups[0].links.back().payload = "later";
    runLink("a2");
    ASSERT_EQ(fp.processes.launches.size(), 1u);
    EXPECT_EQ(fp.processes.launches[0].arguments.back(), "echo 2");
}

TEST_F(ExecuteTest, FailedStartIsSilentForOrdinaryLinks) {
    fp.processes.failWith = "no such program";
    EXPECT_EQ(runLink("a1").size(), 2u);
}

}  // namespace
}  // namespace vantarel::testing
