#pragma once
#include <functional>
#include <string>

namespace vantarel::platform {

enum class ActivationPolicy { Regular, Accessory };

// The running application as a whole, its main queue and its output.
class Application {
public:
    virtual ~Application() = default;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    virtual void activateIgnoringOtherApps() = 0;
    // The desktop's permission, given with a user's request (a shortcut
    // press), for the next activation to take the keyboard focus.
    virtual void useActivationToken(const std::string& token) = 0;
    virtual bool isActive() = 0;
    // Ends the event loop; the process exits afterwards.
    virtual void terminate() = 0;
};

// Tasks run on the main thread, one at a time, in the order queued, each
// after the current callback has returned.
class MainQueue {
public:
    virtual ~MainQueue() = default;
    virtual void async(std::function<void()> task) = 0;
};

class Console {
public:
    virtual ~Console() = default;
    // Writes one line (a line feed is added) to standard output.
    virtual void writeLine(const std::string& line) = 0;
};

}  // namespace vantarel::platform
