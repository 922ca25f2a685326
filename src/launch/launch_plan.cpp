#include "launch/launch_plan.h"

namespace vantarel {
namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

std::string shellOf(const platform::HostInfo& host) {
    return host.loginShell.empty() ? "/bin/sh" : host.loginShell;
}

}  // namespace

std::string escapeForAppleScript(const std::string& text) {
    return replaceAll(replaceAll(text, "\\", "\\\\"), "\"", "\\\"");
}

std::string expandHome(const std::string& path, const std::string& home) {
    if (home.empty()) return path;
    if (path == "~") return home;
    if (path.rfind("~/", 0) == 0) return home + path.substr(1);
    return path;
}

std::optional<LaunchPlan> macLaunchPlan(const std::string& actionType, const std::string& payload,
                                        const platform::HostInfo& host) {
    const std::string open = "/usr/bin/open";
    const std::string path = expandHome(payload, host.homeDirectory);
    if (actionType == "App") return LaunchPlan{open, {"-a", payload}};
    if (actionType == "VS Code") return LaunchPlan{open, {"-a", "Visual Studio Code", path}};
    if (actionType == "Finder") return LaunchPlan{open, {path}};
    if (actionType == "Chrome") return LaunchPlan{open, {"-a", "Google Chrome", path}};
    if (actionType == "Shell") return LaunchPlan{"/bin/zsh", {"-l", "-c", payload}};
    return std::nullopt;
}

std::optional<LaunchPlan> linuxLaunchPlan(const std::string& actionType,
                                          const std::string& payload,
                                          const platform::HostInfo& host) {
    const std::string path = expandHome(payload, host.homeDirectory);
    if (actionType == "App") return LaunchPlan{"gtk-launch", {payload}};
    if (actionType == "VS Code") return LaunchPlan{"gtk-launch", {"code", path}};
    if (actionType == "Finder") return LaunchPlan{"xdg-open", {path}};
    if (actionType == "Chrome") return LaunchPlan{"gtk-launch", {"google-chrome", path}};
    if (actionType == "Shell") return LaunchPlan{shellOf(host), {"-l", "-c", payload}};
    return std::nullopt;
}

TerminalPlan macTerminalPlan(const std::string& payload) {
    const std::string escaped = escapeForAppleScript(payload);
    return TerminalPlan{escaped,
                        "osascript",
                        {"/usr/bin/osascript",
                         {"-e", "tell application \"Terminal\"", "-e", "activate", "-e",
                          "do script \"" + escaped + "\"", "-e", "end tell"}}};
}

TerminalPlan linuxTerminalPlan(const std::string& payload, const platform::HostInfo& host) {
    // The command runs in the user's login shell; an interactive login shell
    // then keeps the window open, as a new terminal window would. The payload
    // travels as its own argument ($1), so nothing needs escaping.
    const std::string shell = shellOf(host);
    return TerminalPlan{payload,
                        "x-terminal-emulator",
                        {"x-terminal-emulator",
                         {"-e", shell, "-l", "-c", "eval \"$1\"; exec \"$0\" -l", shell, payload}}};
}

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
