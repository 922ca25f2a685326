#pragma once
#include "platform/processes.h"

namespace vantarel::gtk {

// Starts programs with posix_spawn; the main loop reaps each child when it
// ends, so none is left as a zombie and none is waited for.
class SpawnProcesses : public platform::Processes {
public:
    platform::LaunchResult launch(const std::string& executable,
                                  const std::vector<std::string>& arguments) override;
};

}  // namespace vantarel::gtk
