/*
 * Translates a link's action type and payload into a launch plan, without starting anything. A
 * plan holds the steps to try in order and the message for when none is installed, and may add a
 * path that must exist and a folder to run in. launchPlanFor and terminalPlanFor choose the macOS
 * or Linux builder by the host's kind; Linux plans may list several alternative programs, macOS
 * plans have one step. Shared helpers tell addresses from paths and make paths absolute.
 */
#include "launch/launch_plan.h"

#include <array>

namespace vantarel {
namespace {

using Kind = LaunchStep::Kind;

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Moving past the inserted text keeps it from being searched again; doubling a backslash
        // would otherwise never end. `from` must not be empty.
        pos += to.size();
    }
    return text;
}

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string shellOf(const platform::HostInfo& host) {
    return host.loginShell.empty() ? "/bin/sh" : host.loginShell;
}

// csh and tcsh refuse -l next to any other flag.
bool isCsh(const std::string& shell) {
    const std::string name = baseName(shell);
    return name == "csh" || name == "tcsh";
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) text += (text.empty() ? "" : ", ") + word;
    return text;
}

// What an opening action hands over: an address as is, a path made absolute
// (so it is never read as an option), nothing for an empty payload.
struct Opened {
    std::vector<std::string> arguments;
    std::string requiredPath;
};

// With home /home/u, "notes.txt" becomes "/home/u/notes.txt" as both the argument and the required
// path. An address gets no required path, as there is no local file to look for.
Opened openedFor(const std::string& payload, const std::string& home) {
    if (payload.empty()) return {};
    if (isAddress(payload)) return {{payload}, ""};
    const std::string path = absolutePath(payload, home);
    return {{path}, path};
}

// Offers the same arguments to each entry in turn. whenNoneInstalled stays unset here, so the
// caller has to fill it in.
LaunchPlan entriesPlan(const std::vector<std::string>& entries, const Opened& opened) {
    LaunchPlan plan;
    for (const auto& entry : entries)
        plan.steps.push_back({Kind::DesktopEntry, entry, opened.arguments});
    plan.requiredPath = opened.requiredPath;
    return plan;
}

LaunchPlan processPlan(std::string executable, std::vector<std::string> arguments) {
    LaunchPlan plan;
    // `executable` is copied rather than moved because the message on the next line still needs
    // it.
    plan.steps.push_back({Kind::Process, executable, std::move(arguments)});
    plan.whenNoneInstalled = executable + " is not installed.";
    return plan;
}

// The order is the order of preference, and the "not installed" message recites the same list.
const std::vector<std::string> kCodeEditors = {"code", "code-oss", "codium", "com.visualstudio.code",
                                               "com.vscodium.codium"};
const std::vector<std::string> kBrowsers = {"google-chrome", "google-chrome-stable",
                                            "chromium",      "chromium-browser",
                                            "com.google.Chrome", "org.chromium.Chromium"};

// Known terminals and the arguments that come before the command each runs.
struct KnownTerminal {
    const char* name;
    std::vector<std::string> before;
};
// Keep the array's size in step with its rows: a size larger than the list would leave entries
// with a null name, which terminalSteps compares with a string.
const std::array<KnownTerminal, 8> kTerminals{{
    {"gnome-terminal", {"--"}},
    {"konsole", {"-e"}},
    {"xfce4-terminal", {"-x"}},
    {"kitty", {}},
    {"alacritty", {"-e"}},
    {"foot", {}},
    {"wezterm", {"start", "--"}},
    {"xterm", {"-e"}},
}};

// Puts a terminal's own arguments ahead of the command: for konsole the result is "-e", "/bin/sh",
// "-c" and so on. `before` is taken by value because it is extended here.
LaunchStep terminalStep(const std::string& program, std::vector<std::string> before,
                        const std::vector<std::string>& command) {
    before.insert(before.end(), command.begin(), command.end());
    return {Kind::Process, program, std::move(before)};
}

// Runs the payload ($2) once in the login shell ($1), then leaves an
// interactive login shell in the window. A missing login shell falls back to sh
// rather than closing the window at once.
constexpr const char* kTerminalGlue = R"(command -v "$1" >/dev/null 2>&1 || set -- /bin/sh "$2"
case ${1##*/} in
csh|tcsh) login= ;;
*) login=-l ;;
esac
[ -z "$2" ] || "$1" $login -c "$2"
exec "$1" -l)";

}  // namespace

std::string escapeForAppleScript(const std::string& text) {
    // Backslashes have to be doubled before quotes are escaped. a"b becomes a\"b; in the other
    // order the added backslash would be doubled too, giving a\\"b, where the quote ends the
    // string.
    return replaceAll(replaceAll(text, "\\", "\\\\"), "\"", "\\\"");
}

// With home /home/u, "~/x" gives "/home/u/x". "~bob/x" and a "~" further inside are left alone, as
// is the whole path when the home folder is unknown.
std::string expandHome(const std::string& path, const std::string& home) {
    if (home.empty()) return path;
    if (path == "~") return home;
    if (path.rfind("~/", 0) == 0) return home + path.substr(1);
    return path;
}

// Looks for a scheme, a colon and at least one character after it: "mailto:x" passes, "notes.txt"
// and "a:" do not. A relative file name such as "a:b" also counts as an address; written "./a:b"
// it is a path.
bool isAddress(const std::string& payload) {
    const auto isAlpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto isSchemeChar = [&](char c) {
        return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '.' || c == '-';
    };
    if (payload.empty() || !isAlpha(payload[0])) return false;
    std::size_t i = 1;
    while (i < payload.size() && isSchemeChar(payload[i])) ++i;
    return i < payload.size() && payload[i] == ':' && i + 1 < payload.size();
}

// Relative payloads start from the home folder, not the current directory: "docs" gives
// "/home/u/docs".
std::string absolutePath(const std::string& payload, const std::string& home) {
    const std::string path = expandHome(payload, home);
    if (path.rfind('/', 0) == 0) return path;
    std::string base = home;
    if (base.empty() || base.back() != '/') base += '/';
    // An empty payload gives the home folder without its trailing slash. The size test keeps a
    // lone "/" from shrinking to nothing when no home is known.
    if (path.empty() && base.size() > 1) base.pop_back();
    return base + path;
}

std::string programNameOf(const LaunchStep& step) { return baseName(step.target); }

std::vector<std::string> terminalCommand(const std::string& payload, const std::string& shell) {
    // The argument after the script becomes $0, so "sh" fills that place and the shell and payload
    // arrive as $1 and $2. The outer script never parses the payload; the login shell does. With
    // an empty payload it goes straight to the interactive shell.
    return {"/bin/sh", "-c", kTerminalGlue, "sh", shell, payload};
}

std::vector<LaunchStep> terminalSteps(const std::vector<std::string>& command,
                                      const platform::HostInfo& host) {
    // The system's chosen terminal goes first, then the one from the host's terminal variable,
    // then the known ones in table order.
    std::vector<LaunchStep> steps{terminalStep("x-terminal-emulator", {"-e"}, command)};
    if (!host.terminalVariable.empty()) {
        // An unrecognised terminal is assumed to take "-e". Comparing base names lets
        // "/usr/bin/kitty" match "kitty", which replaces the "-e" with no arguments at all.
        std::vector<std::string> before{"-e"};
        for (const auto& known : kTerminals)
            if (baseName(host.terminalVariable) == known.name) before = known.before;
        steps.push_back(terminalStep(host.terminalVariable, before, command));
    }
    for (const auto& known : kTerminals) steps.push_back(terminalStep(known.name, known.before, command));
    return steps;
}

std::optional<LaunchPlan> macLaunchPlan(const std::string& actionType, const std::string& payload,
                                        const platform::HostInfo& host) {
    const std::string open = "/usr/bin/open";
    const std::string path = expandHome(payload, host.homeDirectory);
    // The App payload is a name and the Shell payload a command, so both skip the "~" expansion
    // the other types use. Addresses pass through that expansion unchanged.
    if (actionType == "App") return processPlan(open, {"-a", payload});
    if (actionType == "VS Code") return processPlan(open, {"-a", "Visual Studio Code", path});
    if (actionType == "Finder") return processPlan(open, {path});
    if (actionType == "Chrome") return processPlan(open, {"-a", "Google Chrome", path});
    if (actionType == "Shell") return processPlan("/bin/zsh", {"-l", "-c", payload});
    return std::nullopt;
}

std::optional<LaunchPlan> linuxLaunchPlan(const std::string& actionType,
                                          const std::string& payload,
                                          const platform::HostInfo& host) {
    const std::string& home = host.homeDirectory;
    if (actionType == "App") {
        LaunchPlan plan;
        plan.steps.push_back({Kind::AppByName, payload, {}});
        plan.whenNoneInstalled = "No application named \"" + payload + "\" is installed.";
        return plan;
    }
    if (actionType == "VS Code") {
        LaunchPlan plan = entriesPlan(kCodeEditors, openedFor(payload, home));
        plan.whenNoneInstalled = "No code editor is installed (looked for " + joined(kCodeEditors) + ").";
        return plan;
    }
    if (actionType == "Chrome") {
        const Opened opened = openedFor(payload, home);
        LaunchPlan plan = entriesPlan(kBrowsers, opened);
        // The default browser comes last, after the known ones, and gets the same arguments.
        plan.steps.push_back({Kind::DefaultHandler, "x-scheme-handler/https", opened.arguments});
        plan.whenNoneInstalled =
            "No web browser is installed (looked for " + joined(kBrowsers) + " and a default browser).";
        return plan;
    }
    if (actionType == "Finder") {
        // An empty payload opens the home folder.
        const std::string target = isAddress(payload) ? payload : absolutePath(payload, home);
        LaunchPlan plan;
        plan.steps.push_back({Kind::OpenWithDefault, target, {}});
        // Gives xdg-open the same target as a second way to open it.
        plan.steps.push_back({Kind::Process, "xdg-open", {target}});
        plan.reportExit = true;
        // Addresses set no required path, so linkProblem does not look for them on disk.
        if (!isAddress(payload)) plan.requiredPath = target;
        plan.whenNoneInstalled = "Nothing is installed that can open " + target + ".";
        return plan;
    }
    if (actionType == "Shell") {
        // The payload goes to the shell untouched: it expands "~" itself.
        const std::string shell = shellOf(host);
        std::vector<std::string> arguments{"-l", "-c", payload};
        // Leaves just "-c" and the payload, since these shells do not take "-l" beside another
        // flag.
        if (isCsh(shell)) arguments.erase(arguments.begin());
        LaunchPlan plan = processPlan(shell, std::move(arguments));
        plan.workingDirectory = home;
        plan.reportExit = true;
        // Replaces the general message processPlan has set with one that says which role the
        // program plays.
        plan.whenNoneInstalled = "The login shell " + shell + " is not installed.";
        return plan;
    }
    return std::nullopt;
}

TerminalPlan macTerminalPlan(const std::string& payload) {
    const std::string escaped = escapeForAppleScript(payload);
    // osascript joins its "-e" values as lines of one script, so the payload sits inside a quoted
    // AppleScript string and must be the escaped text. The same text is returned beside the plan,
    // and executeLink logs it.
    return {escaped, processPlan("/usr/bin/osascript",
                                 {"-e", "tell application \"Terminal\"", "-e", "activate", "-e",
                                  "do script \"" + escaped + "\"", "-e", "end tell"})};
}

TerminalPlan linuxTerminalPlan(const std::string& payload, const platform::HostInfo& host) {
    // The payload travels as its own argument, so nothing needs escaping.
    LaunchPlan plan;
    plan.steps = terminalSteps(terminalCommand(payload, shellOf(host)), host);
    plan.workingDirectory = host.homeDirectory;
    plan.whenNoneInstalled = "No terminal is installed (install one such as xterm, or set $TERMINAL).";
    // The first member is the escaped payload; here it equals the payload as typed.
    return {payload, plan};
}

// "Terminal" yields nothing from either builder: callers must handle that type through
// terminalPlanFor first, as executeLink and linkProblem do. Other unknown types yield nothing as
// well.
std::optional<LaunchPlan> launchPlanFor(const std::string& actionType, const std::string& payload,
                                        const platform::HostInfo& host) {
    if (host.kind == platform::HostInfo::Kind::MacOS)
        return macLaunchPlan(actionType, payload, host);
    return linuxLaunchPlan(actionType, payload, host);
}

TerminalPlan terminalPlanFor(const std::string& payload, const platform::HostInfo& host) {
    if (host.kind == platform::HostInfo::Kind::MacOS) return macTerminalPlan(payload);
    return linuxTerminalPlan(payload, host);
}

}  // namespace vantarel
