#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vantarel::platform {

// How the program was asked to start.
struct LaunchOptions {
    bool hidden = false;  // no window until summoned
};

// What a command from the terminal printed, and its exit status.
struct CommandResult {
    int status = 0;
    std::string out;
    std::string err;
};

// Where a command from the terminal was typed, and how it is answered once
// more when what it started fails later.
struct CommandOrigin {
    std::string folder;  // the terminal's working folder; relative paths are taken from it
    // Empty when nobody waits; else kept (copied) for as long as the command
    // should wait for what it started, and called with a failure to tell.
    std::function<void(const CommandResult&)> tellFailedEnd;
};

// What a command from the terminal works with when no program is running.
struct StoreServices {
    Preferences& preferences;
    Files& files;
    Launcher& launcher;
    AppIndex& appIndex;
    HostInfo host;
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
    // Asked by the system to end (a terminate or interrupt signal): quit as
    // the Quit command does, so the last changes are written first.
    virtual void applicationQuit() = 0;
    // `words` (the arguments after the program's name) are a command from the
    // terminal rather than options.
    virtual bool isCommand(const std::vector<std::string>& words) = 0;
    // Runs such a command in the running program, on the main thread.
    virtual CommandResult applicationCommand(const std::vector<std::string>& words,
                                             const CommandOrigin& origin) = 0;
    // Runs it when no program is running, on the stored library; no window.
    virtual CommandResult storeCommand(const std::vector<std::string>& words,
                                       const CommandOrigin& origin, StoreServices& store) = 0;
};

// Builds the backend's services, runs the event loop until the application
// terminates and gives the process exit code.
int runApplication(int argc, char** argv, ApplicationDelegate& delegate);

}  // namespace vantarel::platform
