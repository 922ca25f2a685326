#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vantarel::platform {

// One way to start a link. A plan lists them in order of preference.
struct LaunchStep {
    enum class Kind {
        // `target`: a desktop entry id without ".desktop"; `arguments`: absolute
        // paths or addresses handed to the entry (none: start it bare).
        DesktopEntry,
        // `target`: what the user typed for an application: an entry id (with or
        // without ".desktop"), else an entry's display name or executable name.
        AppByName,
        // `target`: a content type ("x-scheme-handler/https"); the user's default
        // application for it gets `arguments` as an entry would.
        DefaultHandler,
        // `target`: an absolute path or an address, opened by its own default handler.
        OpenWithDefault,
        // `target`: an executable, absolute or looked up on PATH; `arguments`: the
        // arguments after it, one element each, no shell involved.
        Process,
    };
    Kind kind = Kind::Process;
    std::string target;
    std::vector<std::string> arguments;

    bool operator==(const LaunchStep&) const = default;
};

// What to start for a link: the first step whose program is installed runs;
// a step that is installed but fails to start is a failure (no later step is tried).
struct LaunchPlan {
    std::vector<LaunchStep> steps;
    std::string workingDirectory;  // empty: the program's own
    // Process steps only: a non-zero exit or a fatal signal is reported with the
    // last lines of the child's standard error (which still reaches ours too).
    bool reportExit = false;
    // A local path the link is about; when it does not exist nothing starts.
    std::string requiredPath;
    // What the user is told when no step is installed.
    std::string whenNoneInstalled;

    bool operator==(const LaunchPlan&) const = default;
};

struct LaunchOutcome {
    bool started = false;
    std::size_t step = 0;  // the step that ran or failed to start; steps.size() when none was installed
    std::string error;     // why it did not start, in words, when not started
};

// How a watched process ended, when that was a failure.
struct ExitReport {
    int status = 0;       // exit status, or 128 + signal number
    std::string errorTail;  // its last lines of standard error (at most a few)
};

// Starts links' programs detached, with the user's environment as it was
// when the program started, and never waits for them.
class Launcher {
public:
    virtual ~Launcher() = default;
    // Runs the first installed step of `plan`. `onFailedExit` is called later, on
    // the main thread, when the started process fails and the plan asks for it.
    virtual LaunchOutcome launch(const LaunchPlan& plan,
                                 std::function<void(const ExitReport&)> onFailedExit) = 0;
};

// Facts about the machine that tell whether a link can work. Called off the
// main thread: implementations keep no state that the main thread touches.
class HealthProbe {
public:
    virtual ~HealthProbe() = default;
    virtual bool pathExists(const std::string& path) = 0;
    // The step's program (entry, default handler, executable) is installed.
    virtual bool stepAvailable(const LaunchStep& step) = 0;
    // `name` is an executable on PATH (or, holding a "/", an executable file).
    virtual bool commandFound(const std::string& name) = 0;
};

// Link id and the reason it cannot work, for each link that cannot.
using HealthReport = std::vector<std::pair<std::string, std::string>>;

// Runs health checks away from the main thread.
class HealthChecker {
public:
    virtual ~HealthChecker() = default;
    // Calls `work` on a worker thread with a probe, then `done` with the text
    // it gave (ready to use: the main thread does no more than hand it on) on
    // the main thread. `work` must only touch what it owns.
    virtual void check(std::function<std::string(HealthProbe&)> work,
                       std::function<void(std::string)> done) = 0;
};

// Desktop notifications, for when the board is not on screen.
class Notifications {
public:
    virtual ~Notifications() = default;
    virtual void send(const std::string& title, const std::string& body) = 0;
};

}  // namespace vantarel::platform
