#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/launcher.h"

namespace vantarel::gtk {

struct SpawnRequest {
    std::string executable;              // a path to it
    std::vector<std::string> arguments;  // the whole argument vector, its name first
    std::string workingDirectory;        // empty: ours
    // When set, the child's standard error is read (and passed on to ours), and
    // this is called from the main loop if the child fails.
    std::function<void(const platform::ExitReport&)> onFailedExit;
};

// Starts a program with posix_spawn and the user's environment; the main loop
// reaps the child when it ends, so none is left as a zombie and none is waited
// for. The reason in words when it could not start.
std::optional<std::string> spawnDetached(const SpawnRequest& request);

}  // namespace vantarel::gtk
