#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vantarel {

using LaunchPlan = platform::LaunchPlan;
using LaunchStep = platform::LaunchStep;

// The "Terminal" action: the command goes to a new terminal window.
struct TerminalPlan {
    std::string escapedPayload;  // the payload as the terminal program receives it
    LaunchPlan plan;
};

// Backslashes doubled, then double quotes preceded by a backslash.
std::string escapeForAppleScript(const std::string& text);

// A leading "~" or "~/" replaced by the home folder; anything else unchanged.
std::string expandHome(const std::string& path, const std::string& home);

// True for an address with a scheme ("https://…", "mailto:…", "file:///…"),
// false for a path.
bool isAddress(const std::string& payload);

// A path payload as an absolute path: "~" expanded, a relative path taken
// from the home folder, nothing else changed.
std::string absolutePath(const std::string& payload, const std::string& home);

// The name a step's program is reported under: the last part of its target.
std::string programNameOf(const LaunchStep& step);

// The arguments that run `payload` in the user's login shell `shell` and then
// keep an interactive login shell open, as a terminal window expects; the glue
// is POSIX sh, so any login shell works. Starts with "/bin/sh".
std::vector<std::string> terminalCommand(const std::string& payload, const std::string& shell);

// The terminals tried, in order: x-terminal-emulator, then $TERMINAL (from
// `host`), then the known terminals, each given `command` its own way.
std::vector<LaunchStep> terminalSteps(const std::vector<std::string>& command,
                                      const platform::HostInfo& host);

// Plans for the action types other than "Terminal"; nothing for "Terminal" and
// for action types that are not known.
std::optional<LaunchPlan> macLaunchPlan(const std::string& actionType, const std::string& payload,
                                        const platform::HostInfo& host);
std::optional<LaunchPlan> linuxLaunchPlan(const std::string& actionType,
                                          const std::string& payload,
                                          const platform::HostInfo& host);

TerminalPlan macTerminalPlan(const std::string& payload);
TerminalPlan linuxTerminalPlan(const std::string& payload, const platform::HostInfo& host);

// The plans of the host the program runs on.
std::optional<LaunchPlan> launchPlanFor(const std::string& actionType, const std::string& payload,
                                        const platform::HostInfo& host);
TerminalPlan terminalPlanFor(const std::string& payload, const platform::HostInfo& host);

}  // namespace vantarel
