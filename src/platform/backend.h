#pragma once
#include <memory>

#include "platform/platform.h"

namespace vantarel::platform {

// How the program was asked to start.
struct LaunchOptions {
    bool hidden = false;  // no window until summoned
};

// What the program asks of the backend's event loop.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // Called once, on the main thread, when the platform services are ready.
    virtual void applicationDidFinishLaunching(Platform& platform,
                                               const LaunchOptions& options) = 0;
    // The program was started again while running: bring the window forward.
    virtual void applicationReopen() = 0;
    // Asked from outside (e.g. a desktop shortcut) to toggle the window.
    virtual void applicationToggle() = 0;
};

// Builds the backend's services, runs the event loop until the application
// terminates and gives the process exit code.
int runApplication(int argc, char** argv, ApplicationDelegate& delegate);

}  // namespace vantarel::platform
