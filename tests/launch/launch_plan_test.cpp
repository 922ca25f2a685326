#include "launch/launch_plan.h"

#include <gtest/gtest.h>

namespace vantarel {
namespace {

const platform::HostInfo kMac{platform::HostInfo::Kind::MacOS, "/Users/me", "/bin/zsh"};
const platform::HostInfo kLinux{platform::HostInfo::Kind::Linux, "/home/me", "/usr/bin/fish"};

struct PlanCase {
    std::string actionType;
    std::string payload;
    std::optional<LaunchPlan> mac;
    std::optional<LaunchPlan> linux;
};

TEST(LaunchPlan, TableForBothHosts) {
    const std::string tricky = "a b \"q\" 'x' \\ * $HOME";
    const PlanCase cases[] = {
        {"App", "Safari", LaunchPlan{"/usr/bin/open", {"-a", "Safari"}},
         LaunchPlan{"gtk-launch", {"Safari"}}},
        {"VS Code", "/src", LaunchPlan{"/usr/bin/open", {"-a", "Visual Studio Code", "/src"}},
         LaunchPlan{"gtk-launch", {"code", "/src"}}},
        {"Finder", "/tmp", LaunchPlan{"/usr/bin/open", {"/tmp"}}, LaunchPlan{"xdg-open", {"/tmp"}}},
        {"Chrome", "https://example.com/",
         LaunchPlan{"/usr/bin/open", {"-a", "Google Chrome", "https://example.com/"}},
         LaunchPlan{"gtk-launch", {"google-chrome", "https://example.com/"}}},
        {"Shell", "ls ~ | wc", LaunchPlan{"/bin/zsh", {"-l", "-c", "ls ~ | wc"}},
         LaunchPlan{"/usr/bin/fish", {"-l", "-c", "ls ~ | wc"}}},
        // One argument each, unchanged, even when empty or full of shell syntax.
        {"Finder", "", LaunchPlan{"/usr/bin/open", {""}}, LaunchPlan{"xdg-open", {""}}},
        {"Finder", tricky, LaunchPlan{"/usr/bin/open", {tricky}}, LaunchPlan{"xdg-open", {tricky}}},
        // Open-style actions expand a leading "~"; command lines leave it to the shell.
        {"Finder", "~/Documents/Notes", LaunchPlan{"/usr/bin/open", {"/Users/me/Documents/Notes"}},
         LaunchPlan{"xdg-open", {"/home/me/Documents/Notes"}}},
        {"Chrome", "~", LaunchPlan{"/usr/bin/open", {"-a", "Google Chrome", "/Users/me"}},
         LaunchPlan{"gtk-launch", {"google-chrome", "/home/me"}}},
        {"VS Code", "~other/x", LaunchPlan{"/usr/bin/open", {"-a", "Visual Studio Code", "~other/x"}},
         LaunchPlan{"gtk-launch", {"code", "~other/x"}}},
        {"Finder", "/a/~/b", LaunchPlan{"/usr/bin/open", {"/a/~/b"}}, LaunchPlan{"xdg-open", {"/a/~/b"}}},
        // Unknown action types: exact, case-sensitive names only.
        {"app", "x", std::nullopt, std::nullopt},
        {"Shell ", "x", std::nullopt, std::nullopt},
        {"", "x", std::nullopt, std::nullopt},
        {"Terminal", "x", std::nullopt, std::nullopt},  // has its own plan
    };
    for (const auto& c : cases) {
        EXPECT_EQ(macLaunchPlan(c.actionType, c.payload, kMac), c.mac) << c.actionType << c.payload;
        EXPECT_EQ(linuxLaunchPlan(c.actionType, c.payload, kLinux), c.linux)
            << c.actionType << c.payload;
    }
}

TEST(LaunchPlan, LinuxShellFallsBackToBinSh) {
    platform::HostInfo noShell{platform::HostInfo::Kind::Linux, "/home/me", ""};
    EXPECT_EQ(linuxLaunchPlan("Shell", "true", noShell)->executable, "/bin/sh");
}

TEST(TerminalPlan, AppleScriptEscapingDoublesBackslashesFirst) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {R"(echo "hi")", R"(echo \"hi\")"},
        {R"(a\b)", R"(a\\b)"},
        {R"(\")", R"(\\\")"},
        {"tab\there\nline", "tab\there\nline"},
    };
    for (const auto& [payload, escaped] : cases) {
        EXPECT_EQ(escapeForAppleScript(payload), escaped);
        const TerminalPlan plan = macTerminalPlan(payload);
        EXPECT_EQ(plan.escapedPayload, escaped);
        EXPECT_EQ(plan.programName, "osascript");
        EXPECT_EQ(plan.plan, (LaunchPlan{"/usr/bin/osascript",
                                         {"-e", "tell application \"Terminal\"", "-e", "activate",
                                          "-e", "do script \"" + escaped + "\"", "-e",
                                          "end tell"}}));
    }
}

TEST(TerminalPlan, LinuxPassesThePayloadAsItsOwnArgument) {
    const std::string payload = R"(ssh "me@host" 'x'; echo \ done)";
    const TerminalPlan plan = linuxTerminalPlan(payload, kLinux);
    EXPECT_EQ(plan.programName, "x-terminal-emulator");
    EXPECT_EQ(plan.escapedPayload, payload);
    EXPECT_EQ(plan.plan, (LaunchPlan{"x-terminal-emulator",
                                     {"-e", "/usr/bin/fish", "-l", "-c", "eval \"$1\"; exec \"$0\" -l",
                                      "/usr/bin/fish", payload}}));
}

}  // namespace
}  // namespace vantarel
