/*
 * Tests how a link is judged before anyone clicks it. commandWord takes from a shell line the
 * program that can be looked for, and linkProblem returns the text of what would keep a link from
 * starting, or nothing. The LinkProblem fixture passes linkProblem a FakeProbe that finds just
 * what a test has listed. Since the checks follow the launch plan of the given host, one link can
 * be fine on one host and have a problem on another.
 */
#include "launch/health.h"

#include <gtest/gtest.h>

#include <set>

#include "launch/launch_plan.h"

namespace vantarel {
namespace {

// No value means the line cannot be judged, and linkProblem then stays quiet, so doubtful lines
// belong on that side. A wrong guess here would put a false "Command not found" on a working link.
TEST(CommandWord, FirstProgramOfTheLine) {
    // Leading assignments are skipped whatever their values hold: FOO=1, BAR='a b' and _X="$HOME"
    // go, and "make" is left. The word itself is different: a variable, glob or backquote in it
    // gives nothing, as its value is known only to the shell. Quotes and backslashes are resolved
    // before the word is compared, so a quoted "echo" still counts as a builtin.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"ls -l", "ls"},
        {" \t git status", "git"},
        {"FOO=1 BAR='a b' _X=\"$HOME\" make all", "make"},
        {"'my prog' x", "my prog"},
        {"\"/opt/x y/run\" --go", "/opt/x y/run"},
        {"my\\ prog", "my prog"},
        {"\"a\\\"b\"", "a\"b"},
        {"/usr/bin/env python3", "/usr/bin/env"},
        {"./run.sh", "./run.sh"},
        {"~/bin/tool -v", "~/bin/tool"},  // the caller expands "~"
        {"ls;pwd", "ls"},
        {"ls|wc", "ls"},
        {"sleep 1&", "sleep"},
        {"ssh host 'cd x; ls'", "ssh"},
        // Nothing that can be looked for.
        {"", std::nullopt},
        {"  \n ", std::nullopt},
        {"FOO=1", std::nullopt},
        {"cd /tmp && make", std::nullopt},
        {"echo hi", std::nullopt},
        {"\"echo\" hi", std::nullopt},
        {"if true; then x; fi", std::nullopt},
        {"for i in 1 2; do x; done", std::nullopt},
        {"while :; do x; done", std::nullopt},
        {"[ -f x ] && y", std::nullopt},
        {"test -f x", std::nullopt},
        {"! x", std::nullopt},
        {"(cd x; y)", std::nullopt},
        {"{ x; }", std::nullopt},
        {"f() { x; }", std::nullopt},
        {"f () { x; }", std::nullopt},
        {">out x", std::nullopt},
        {"$EDITOR file", std::nullopt},
        {"\"$HOME/x\"", std::nullopt},
        {"`which x`", std::nullopt},
        {"*.sh", std::nullopt},
        {"run?", std::nullopt},
        {"~user/bin/x", std::nullopt},
        {"'open quote", std::nullopt},
        {"trailing\\", std::nullopt},
        {"''", std::nullopt},
        {"begin; x; end", std::nullopt},  // fish
    };
    for (const auto& [line, word] : cases) EXPECT_EQ(commandWord(line), word) << line;
}

// Knows only what a test tells it, so nothing depends on this machine.
class FakeProbe : public platform::HealthProbe {
public:
    // Paths are listed in absolute form, as they are after "~" has been expanded. Commands may be
    // bare names or absolute paths.
    std::set<std::string> paths, targets, commands;

    bool pathExists(const std::string& path) override { return paths.contains(path); }
    // Only the target is compared, not the kind or the arguments, so one set serves app names,
    // desktop entries and processes.
    bool stepAvailable(const platform::LaunchStep& step) override { return targets.contains(step.target); }
    bool commandFound(const std::string& name) override { return commands.contains(name); }
};

// GoogleTest builds a new fixture for each test, so the probe starts out empty and a test has to
// list whatever should be found.
class LinkProblem : public ::testing::Test {
protected:
    const platform::HostInfo linux_{platform::HostInfo::Kind::Linux, "/home/me", "/bin/bash", ""};

    // Type and payload are what varies; the link's other fields are fixed because no expected
    // message mentions them.
    std::optional<std::string> problem(const std::string& type, const std::string& payload,
                                       const platform::HostInfo& host) {
        return linkProblem(makeLink("t", "", "", type, payload), host, probe);
    }
    std::optional<std::string> problem(const std::string& type, const std::string& payload) {
        return problem(type, payload, linux_);
    }

    FakeProbe probe;
};

TEST_F(LinkProblem, TableOnLinux) {
    // Both "~/notes" and "notes" come out as the first of these paths, the relative one being
    // taken from the home folder.
    probe.paths = {"/home/me/notes", "/srv"};
    // One target is enough for a plan with several steps: codium is the third editor tried and
    // foot a late terminal. The login shell is not listed, yet the Shell links pass, so its
    // absence is not told.
    probe.targets = {"codium", "x-scheme-handler/https", "xdg-open", "foot", "Firefox"};
    // The absolute entry answers for "~/bin/tool" and "bin/tool" alike. When such a command is not
    // found, the message keeps the spelling of the payload, as in "~/bin/gone".
    probe.commands = {"git", "/home/me/bin/tool"};
    const std::pair<std::pair<std::string, std::string>, std::optional<std::string>> cases[] = {
        {{"Finder", "~/notes"}, std::nullopt},
        {{"Finder", "notes"}, std::nullopt},
        {{"Finder", "~/gone"}, "No such file or folder: /home/me/gone"},
        // Only the probe is asked: this folder exists on the machine, not in the probe.
        {{"Finder", "/etc"}, "No such file or folder: /etc"},
        {{"Finder", "https://example.com"}, std::nullopt},
        {{"VS Code", "/srv"}, std::nullopt},  // a later editor will do
        {{"VS Code", "/srv/gone"}, "No such file or folder: /srv/gone"},
        {{"VS Code", ""}, std::nullopt},
        {{"Chrome", "https://example.com"}, std::nullopt},  // the default browser
        {{"App", "Firefox"}, std::nullopt},
        {{"App", "Gimp"}, "No application named \"Gimp\" is installed."},
        {{"Shell", "git pull"}, std::nullopt},
        {{"Shell", "X=1 gti pull"}, "Command not found: gti"},
        {{"Shell", "~/bin/tool -v"}, std::nullopt},
        {{"Shell", "bin/tool"}, std::nullopt},  // runs from the home folder
        {{"Shell", "~/bin/gone"}, "Command not found: ~/bin/gone"},
        {{"Shell", "cd src && gti"}, std::nullopt},  // cannot be told
        {{"Shell", ""}, std::nullopt},
        {{"Terminal", "git log"}, std::nullopt},
        {{"Terminal", "htop"}, "Command not found: htop"},
        {{"Terminal", ""}, std::nullopt},
        {{"Teleport", "x"}, "Unknown action type: Teleport"},
        {{"finder", "/srv"}, "Unknown action type: finder"},
    };
    for (const auto& [link, expected] : cases)
        EXPECT_EQ(problem(link.first, link.second), expected) << link.first << " " << link.second;
}

// With no targets listed, no step of a plan can run, so the plan's own whenNoneInstalled text must
// come back. The path and the command are listed to rule them out as the cause.
TEST_F(LinkProblem, NothingInstalled) {
    probe.paths = {"/srv"};
    probe.commands = {"git"};
    EXPECT_EQ(problem("VS Code", "/srv"), linuxLaunchPlan("VS Code", "/srv", linux_)->whenNoneInstalled);
    EXPECT_EQ(problem("Chrome", "/srv"), linuxLaunchPlan("Chrome", "/srv", linux_)->whenNoneInstalled);
    EXPECT_EQ(problem("Finder", "/srv"), linuxLaunchPlan("Finder", "/srv", linux_)->whenNoneInstalled);
    // A missing path is told first: it is the link's own fault.
    EXPECT_EQ(problem("VS Code", "/gone"), "No such file or folder: /gone");
    // No terminal is told before the command it would run.
    EXPECT_EQ(problem("Terminal", "git"),
              "No terminal is installed (install one such as xterm, or set $TERMINAL).");
    // The probe does not know "gti" either, so getting the same text as for "git" proves that the
    // terminal is checked first.
    EXPECT_EQ(problem("Terminal", "gti"),
              "No terminal is installed (install one such as xterm, or set $TERMINAL).");
}

// One probe, two hosts. The Mac plan for an App link runs /usr/bin/open, so that program is what
// the probe is asked for; the Linux plan has the app's name as its target, and "Safari" is not
// listed.
TEST_F(LinkProblem, FollowsTheHostsPlans) {
    const platform::HostInfo mac{platform::HostInfo::Kind::MacOS, "/Users/me", "/bin/zsh", ""};
    probe.targets = {"/usr/bin/open", "/usr/bin/osascript"};
    probe.commands = {"git"};
    EXPECT_EQ(problem("App", "Safari", mac), std::nullopt);
    EXPECT_EQ(problem("App", "Safari"), "No application named \"Safari\" is installed.");
    EXPECT_EQ(problem("Terminal", "git", mac), std::nullopt);
    EXPECT_NE(problem("Terminal", "git"), std::nullopt);
    // The command is looked up whatever the host, and its absence is told even though the probe
    // has no /bin/zsh either.
    EXPECT_EQ(problem("Shell", "gti", mac), "Command not found: gti");
}

}  // namespace
}  // namespace vantarel
