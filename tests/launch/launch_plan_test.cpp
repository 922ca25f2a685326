/*
 * Pins how an action type and a payload become a launch plan: the steps to try in order, the path
 * that must exist, the working directory, whether the exit is reported, and the text for when
 * nothing is installed. Open-style and Shell links go through macLaunchPlan or linuxLaunchPlan,
 * Terminal links through the terminal plans, where terminalCommand builds the command and
 * terminalSteps fits it to each terminal. launchPlanFor and terminalPlanFor pick the host's
 * variant. Plans are plain values, so the tests compare them whole.
 */
#include "launch/launch_plan.h"

#include <gtest/gtest.h>

namespace vantarel {
namespace {

using Kind = LaunchStep::Kind;
using Args = std::vector<std::string>;

// The two hosts differ in home and shell, so a plan that took a value from the wrong one would not
// match.
const platform::HostInfo kMac{platform::HostInfo::Kind::MacOS, "/Users/me", "/bin/zsh", ""};
const platform::HostInfo kLinux{platform::HostInfo::Kind::Linux, "/home/me", "/usr/bin/fish", ""};

// The order is the order of trying, and the text for when none is installed lists the same names.
const Args kEditors = {"code", "code-oss", "codium", "com.visualstudio.code", "com.vscodium.codium"};
// The user's default browser is not in this list: it is a step of another kind, which the test
// adds at the end.
const Args kBrowsers = {"google-chrome", "google-chrome-stable", "chromium",
                        "chromium-browser", "com.google.Chrome", "org.chromium.Chromium"};

LaunchStep process(std::string target, Args arguments) {
    return {Kind::Process, std::move(target), std::move(arguments)};
}

TEST(MacLaunchPlan, OneProcessStepPerActionType) {
    // Quotes, a backslash, a glob and a variable together: a shell anywhere on the way would
    // change the string, so it has to arrive as one argument, byte for byte.
    const std::string tricky = "a b \"q\" 'x' \\ * $HOME";
    // A "~" is expanded when it stands alone or before a slash at the start. "~other/x" and
    // "/a/~/b" therefore stay as they are.
    const struct {
        std::string actionType, payload;
        LaunchStep step;
    } cases[] = {
        {"App", "Safari", process("/usr/bin/open", {"-a", "Safari"})},
        {"VS Code", "/src", process("/usr/bin/open", {"-a", "Visual Studio Code", "/src"})},
        {"Finder", "/tmp", process("/usr/bin/open", {"/tmp"})},
        {"Chrome", "https://example.com/",
         process("/usr/bin/open", {"-a", "Google Chrome", "https://example.com/"})},
        {"Shell", "ls ~ | wc", process("/bin/zsh", {"-l", "-c", "ls ~ | wc"})},
        // One argument each, unchanged, even when empty or full of shell syntax.
        {"Finder", "", process("/usr/bin/open", {""})},
        {"Finder", tricky, process("/usr/bin/open", {tricky})},
        // Open-style actions expand a leading "~"; command lines leave it to the shell.
        {"Finder", "~/Documents/Notes", process("/usr/bin/open", {"/Users/me/Documents/Notes"})},
        {"Chrome", "~", process("/usr/bin/open", {"-a", "Google Chrome", "/Users/me"})},
        {"VS Code", "~other/x", process("/usr/bin/open", {"-a", "Visual Studio Code", "~other/x"})},
        {"Finder", "/a/~/b", process("/usr/bin/open", {"/a/~/b"})},
    };
    for (const auto& c : cases) {
        const auto plan = macLaunchPlan(c.actionType, c.payload, kMac);
        ASSERT_TRUE(plan) << c.actionType;
        EXPECT_EQ(plan->steps, std::vector<LaunchStep>{c.step}) << c.actionType << " " << c.payload;
        // These three stay unset for each type in the table, whereas the Linux plans for Shell and
        // Finder fill some of them.
        EXPECT_EQ(plan->workingDirectory, "");
        EXPECT_FALSE(plan->reportExit);
        EXPECT_EQ(plan->requiredPath, "");
    }
}

// The result is no plan at all rather than one without steps. Callers have to send "Terminal" to
// terminalPlanFor themselves, or it would look like an unknown type.
TEST(LaunchPlan, UnknownActionTypesHaveNoPlanOnEitherHost) {
    // Exact, case-sensitive names only; "Terminal" has its own plan.
    for (const std::string type : {"app", "Shell ", "", "Terminal", "finder"}) {
        EXPECT_EQ(macLaunchPlan(type, "x", kMac), std::nullopt) << type;
        EXPECT_EQ(linuxLaunchPlan(type, "x", kLinux), std::nullopt) << type;
    }
}

TEST(LinuxLaunchPlan, AppIsLookedUpByName) {
    const auto plan = linuxLaunchPlan("App", "Firefox Web Browser", kLinux);
    ASSERT_TRUE(plan);
    // The name is passed on whole, spaces included, and there is no second step to fall back on.
    EXPECT_EQ(plan->steps, (std::vector<LaunchStep>{{Kind::AppByName, "Firefox Web Browser", {}}}));
    EXPECT_EQ(plan->whenNoneInstalled, "No application named \"Firefox Web Browser\" is installed.");
    // The payload is a name and not a path, so there is nothing to check on disk.
    EXPECT_EQ(plan->requiredPath, "");
}

// What an editor or browser is handed for a payload, and the path that must exist.
struct OpenedCase {
    std::string payload;
    // Empty for an empty payload: the program is started without arguments, not with one empty
    // argument.
    Args arguments;
    // Empty when nothing has to exist, which goes for addresses and for a bare start.
    std::string requiredPath;
};
// Shared by the editor and browser tests, so both must treat a payload alike. Relative paths are
// put under the home folder: "-rf" becomes "/home/me/-rf", which starts with a slash. "~other/x"
// is not expanded and counts as a relative path too. A "file:" address is passed on as it is,
// without a path to check.
const OpenedCase kOpenedCases[] = {
    {"/src/app", {"/src/app"}, "/src/app"},
    {"~/src", {"/home/me/src"}, "/home/me/src"},
    {"~", {"/home/me"}, "/home/me"},
    {"src/x y", {"/home/me/src/x y"}, "/home/me/src/x y"},
    {"-rf", {"/home/me/-rf"}, "/home/me/-rf"},          // never read as an option
    {"~other/x", {"/home/me/~other/x"}, "/home/me/~other/x"},
    {"https://example.com/?q=1", {"https://example.com/?q=1"}, ""},
    {"file:///etc/hosts", {"file:///etc/hosts"}, ""},
    {"C:stuff", {"C:stuff"}, ""},  // no drive letters here: a one-letter scheme
    {"", {}, ""},                  // started bare
};

TEST(LinuxLaunchPlan, CodeEditorsTriedInOrder) {
    for (const auto& c : kOpenedCases) {
        const auto plan = linuxLaunchPlan("VS Code", c.payload, kLinux);
        ASSERT_TRUE(plan);
        std::vector<LaunchStep> expected;
        // Each candidate gets the same arguments; only the desktop entry changes from step to
        // step.
        for (const auto& entry : kEditors) expected.push_back({Kind::DesktopEntry, entry, c.arguments});
        EXPECT_EQ(plan->steps, expected) << c.payload;
        EXPECT_EQ(plan->requiredPath, c.requiredPath) << c.payload;
    }
    EXPECT_EQ(linuxLaunchPlan("VS Code", "", kLinux)->whenNoneInstalled,
              "No code editor is installed (looked for code, code-oss, codium, "
              "com.visualstudio.code, com.vscodium.codium).");
}

TEST(LinuxLaunchPlan, BrowsersThenTheDefaultBrowser) {
    for (const auto& c : kOpenedCases) {
        const auto plan = linuxLaunchPlan("Chrome", c.payload, kLinux);
        ASSERT_TRUE(plan);
        std::vector<LaunchStep> expected;
        for (const auto& entry : kBrowsers) expected.push_back({Kind::DesktopEntry, entry, c.arguments});
        // The handler for https closes the list even when the payload is a local path or empty, so
        // a user with some other browser still gets one.
        expected.push_back({Kind::DefaultHandler, "x-scheme-handler/https", c.arguments});
        EXPECT_EQ(plan->steps, expected) << c.payload;
        EXPECT_EQ(plan->requiredPath, c.requiredPath) << c.payload;
    }
    // Only the start of the list is looked for, which leaves the wording around it free.
    const std::string none = linuxLaunchPlan("Chrome", "", kLinux)->whenNoneInstalled;
    EXPECT_NE(none.find("google-chrome, google-chrome-stable, chromium"), std::string::npos) << none;
}

TEST(LinuxLaunchPlan, FinderOpensWithTheDefaultThenXdgOpen) {
    // An empty payload opens the home folder here, while an editor or browser is started bare for
    // it.
    const struct {
        std::string payload, target, requiredPath;
    } cases[] = {
        {"/tmp", "/tmp", "/tmp"},
        {"~/Documents/Notes", "/home/me/Documents/Notes", "/home/me/Documents/Notes"},
        {"-rf", "/home/me/-rf", "/home/me/-rf"},
        {"a b \"q\" $HOME", "/home/me/a b \"q\" $HOME", "/home/me/a b \"q\" $HOME"},
        {"", "/home/me", "/home/me"},  // the home folder
        {"smb://server/share", "smb://server/share", ""},
        {"mailto:me@example.com", "mailto:me@example.com", ""},
    };
    for (const auto& c : cases) {
        const auto plan = linuxLaunchPlan("Finder", c.payload, kLinux);
        ASSERT_TRUE(plan);
        // The first step has what to open as its target and no arguments. For xdg-open the target
        // is the program, so the same string moves to the arguments.
        EXPECT_EQ(plan->steps, (std::vector<LaunchStep>{{Kind::OpenWithDefault, c.target, {}},
                                                        process("xdg-open", {c.target})}))
            << c.payload;
        EXPECT_EQ(plan->requiredPath, c.requiredPath) << c.payload;
        // xdg-open tells by its exit status that it could not open something, so the exit has to
        // be watched.
        EXPECT_TRUE(plan->reportExit);
    }
}

// The payload keeps its "~", since the shell expands that itself. An empty login shell falls back
// to /bin/sh.
TEST(LinuxLaunchPlan, ShellRunsThePayloadUnchangedInTheLoginShellAtHome) {
    const struct {
        std::string loginShell;
        LaunchStep step;
    } cases[] = {
        {"/usr/bin/fish", process("/usr/bin/fish", {"-l", "-c", "cd ~/x; ls -l"})},
        {"", process("/bin/sh", {"-l", "-c", "cd ~/x; ls -l"})},
        // tcsh takes -l only as its sole flag.
        {"/usr/bin/tcsh", process("/usr/bin/tcsh", {"-c", "cd ~/x; ls -l"})},
    };
    for (const auto& c : cases) {
        platform::HostInfo host = kLinux;
        host.loginShell = c.loginShell;
        const auto plan = linuxLaunchPlan("Shell", "cd ~/x; ls -l", host);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->steps, std::vector<LaunchStep>{c.step}) << c.loginShell;
        // Relative commands therefore start from the home folder, which is also how linkProblem
        // looks for "bin/tool".
        EXPECT_EQ(plan->workingDirectory, "/home/me");
        EXPECT_TRUE(plan->reportExit);
        EXPECT_EQ(plan->requiredPath, "");
    }
}

TEST(LaunchPaths, IsAddress) {
    const std::pair<std::string, bool> cases[] = {
        {"https://example.com", true}, {"mailto:a@b.c", true},   {"file:///x", true},
        {"x-man+1.0:page", true},       {"C:stuff", true},        {"a:b", true},
        {"~/x", false},                 {"/x", false},            {"x/y", false},
        {"", false},                    {"https:", false},        {"1http://x", false},
        {"x/y:z", false},               {":x", false},            {"-a:b", false},
        {"my file: notes", false},
    };
    for (const auto& [payload, address] : cases) EXPECT_EQ(isAddress(payload), address) << payload;
}

TEST(LaunchPaths, AbsolutePathFromHome) {
    // Home and payload are joined with exactly one slash: "a" under "/home/me/" gives
    // "/home/me/a", and under "/" gives "/a". Nothing is normalised, so "./x" keeps its dot. An
    // empty home still yields a leading slash, which keeps "-rf" from reading as an option.
    const struct {
        std::string payload, home, path;
    } cases[] = {
        {"/etc", "/home/me", "/etc"},
        {"~", "/home/me", "/home/me"},
        {"~/a", "/home/me", "/home/me/a"},
        {"a/b", "/home/me", "/home/me/a/b"},
        {"-rf", "/home/me", "/home/me/-rf"},
        {"./x", "/home/me", "/home/me/./x"},
        {"", "/home/me", "/home/me"},
        {"a", "/home/me/", "/home/me/a"},
        {"a", "/", "/a"},
        {"-rf", "", "/-rf"},  // still never an option
    };
    for (const auto& c : cases) EXPECT_EQ(absolutePath(c.payload, c.home), c.path) << c.payload << " " << c.home;
}

// Only slashes separate parts, so a desktop entry with dots in its name comes back whole.
TEST(LaunchPaths, ProgramNameIsTheLastPartOfTheTarget) {
    EXPECT_EQ(programNameOf(process("/usr/bin/osascript", {})), "osascript");
    EXPECT_EQ(programNameOf(process("xterm", {})), "xterm");
    EXPECT_EQ(programNameOf({Kind::DesktopEntry, "com.google.Chrome", {}}), "com.google.Chrome");
}

// The order matters for a backslash followed by a quote. Doubling the backslash first and then
// escaping the quote gives three backslashes and a quote. The other way round gives four
// backslashes and a bare quote, which would end the AppleScript string early.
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
        // Only the "do script" line contains the payload, and it needs the escaped form because
        // the text stands between quotes there.
        EXPECT_EQ(plan.plan.steps,
                  std::vector<LaunchStep>{process("/usr/bin/osascript",
                                                  {"-e", "tell application \"Terminal\"", "-e",
                                                   "activate", "-e", "do script \"" + escaped + "\"",
                                                   "-e", "end tell"})});
    }
}

// With "sh -c", the argument after the script becomes $0 and the following ones $1 and $2. So "sh"
// fills the name, and the login shell and the payload reach the script as data that needs no
// quoting.
TEST(TerminalPlan, CommandCarriesShellAndPayloadAsArguments) {
    const std::string payload = R"(ssh "me@host" 'x'; echo \ done $(id))";
    const Args command = terminalCommand(payload, "/usr/bin/zsh");
    // Asserted, since the checks below index up to 5.
    ASSERT_EQ(command.size(), 6u);
    EXPECT_EQ(command[0], "/bin/sh");
    EXPECT_EQ(command[1], "-c");
    EXPECT_EQ(command[3], "sh");
    EXPECT_EQ(command[4], "/usr/bin/zsh");
    EXPECT_EQ(command[5], payload);
    // The glue is the same whatever the payload: nothing is spliced into it.
    EXPECT_EQ(command[2], terminalCommand("other", "/bin/bash")[2]);
}

TEST(TerminalPlan, TerminalsTriedInOrder) {
    // Any command will do here: terminalSteps has to append it unchanged, whatever it holds.
    const Args cmd = {"/bin/sh", "-c", "glue", "sh", "/bin/bash", "-x"};
    // Takes the terminal's own options by value and puts the command after them.
    const auto with = [&](Args before) {
        before.insert(before.end(), cmd.begin(), cmd.end());
        return before;
    };
    // Terminals differ in how they take a command: some want "-e", "-x" or "--" before it, wezterm
    // a subcommand as well, and kitty and foot take it directly. With the wrong form the command
    // would be read as options of the terminal.
    const std::vector<LaunchStep> table = {
        process("gnome-terminal", with({"--"})), process("konsole", with({"-e"})),
        process("xfce4-terminal", with({"-x"})), process("kitty", with({})),
        process("alacritty", with({"-e"})),      process("foot", with({})),
        process("wezterm", with({"start", "--"})), process("xterm", with({"-e"})),
    };
    // The form is chosen by the last part of the name, while the target keeps the full path:
    // "/opt/wez/wezterm" is still started with "start --". A name not in the table gets "-e".
    const struct {
        std::string terminalVariable;
        std::optional<LaunchStep> second;
    } cases[] = {
        {"", std::nullopt},
        {"kitty", process("kitty", with({}))},                      // known: its own form
        {"/opt/wez/wezterm", process("/opt/wez/wezterm", with({"start", "--"}))},
        {"st", process("st", with({"-e"}))},                        // unknown: -e
        {"/usr/local/bin/my-term", process("/usr/local/bin/my-term", with({"-e"}))},
    };
    for (const auto& c : cases) {
        platform::HostInfo host = kLinux;
        host.terminalVariable = c.terminalVariable;
        // x-terminal-emulator stays first even when a terminal is named by the variable, which
        // comes second, before the table.
        std::vector<LaunchStep> expected{process("x-terminal-emulator", with({"-e"}))};
        if (c.second) expected.push_back(*c.second);
        // The table is added whole, so "kitty" from the variable appears twice in the expected
        // steps.
        expected.insert(expected.end(), table.begin(), table.end());
        EXPECT_EQ(terminalSteps(cmd, host), expected) << c.terminalVariable;
    }
}

TEST(TerminalPlan, LinuxRunsThePayloadThroughTheLoginShell) {
    // Starts with a dash and contains quotes, so it would show if the payload were taken for an
    // option or escaped on the way.
    const std::string payload = "-n 'x'";
    platform::HostInfo host = kLinux;
    host.terminalVariable = "foot";
    for (const std::string shell : {"/usr/bin/fish", ""}) {
        host.loginShell = shell;
        const TerminalPlan terminal = linuxTerminalPlan(payload, host);
        // Nothing is spliced into a script on Linux, so the "escaped" payload is the payload
        // itself.
        EXPECT_EQ(terminal.escapedPayload, payload);
        // The expected steps are put together from the two helpers pinned above, with /bin/sh in
        // place of an empty login shell.
        const Args command = terminalCommand(payload, shell.empty() ? "/bin/sh" : shell);
        EXPECT_EQ(terminal.plan.steps, terminalSteps(command, host)) << shell;
        EXPECT_EQ(terminal.plan.workingDirectory, "/home/me");
        EXPECT_EQ(terminal.plan.whenNoneInstalled,
                  "No terminal is installed (install one such as xterm, or set $TERMINAL).");
    }
}

// The two hosts give different steps for the same input, /usr/bin/open on one and the default
// handler on the other, so a wrong choice would show.
TEST(LaunchPlan, ChosenByHostKind) {
    EXPECT_EQ(launchPlanFor("Finder", "/x", kMac), macLaunchPlan("Finder", "/x", kMac));
    EXPECT_EQ(launchPlanFor("Finder", "/x", kLinux), linuxLaunchPlan("Finder", "/x", kLinux));
    EXPECT_EQ(terminalPlanFor("ls", kMac).plan, macTerminalPlan("ls").plan);
    EXPECT_EQ(terminalPlanFor("ls", kLinux).plan, linuxTerminalPlan("ls", kLinux).plan);
}

}  // namespace
}  // namespace vantarel
