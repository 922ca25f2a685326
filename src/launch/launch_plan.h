#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vantarel {

// What to start for a link: an executable and its arguments, one element per
// argument; no shell is involved unless the executable is one.
struct LaunchPlan {
    std::string executable;
    std::vector<std::string> arguments;

    bool operator==(const LaunchPlan&) const = default;
};

// The "Terminal" action: the command goes to a new terminal window, and the
// launch is reported under `programName`.
struct TerminalPlan {
    std::string escapedPayload;  // the payload as the terminal program receives it
    std::string programName;
    LaunchPlan plan;
};

// Backslashes doubled, then double quotes preceded by a backslash.
std::string escapeForAppleScript(const std::string& text);

// A leading "~" or "~/" replaced by the home folder; anything else unchanged.
std::string expandHome(const std::string& path, const std::string& home);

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
