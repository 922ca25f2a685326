#pragma once
#include <string>
#include <vector>

namespace vantarel::platform {

struct LaunchResult {
    bool started = false;
    std::string error;  // the platform's description when not started
};

// Starts programs detached: arguments passed as a vector, standard streams,
// environment and working directory inherited, never waited for.
class Processes {
public:
    virtual ~Processes() = default;
    // `executable` is an absolute path, or a bare name looked up in PATH.
    virtual LaunchResult launch(const std::string& executable,
                                const std::vector<std::string>& arguments) = 0;
};

}  // namespace vantarel::platform
