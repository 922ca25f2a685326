#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/platform.h"

namespace vantarel::fake {

// A recording platform for tests: every call is kept, modal answers come from
// scripts the test sets, and the main queue runs only when drained.

struct Bytes {
    std::string value;
    bool operator==(const Bytes&) const = default;
};
using PrefValue = std::variant<Bytes, std::string>;

class FakePreferences : public platform::Preferences {
public:
    std::map<std::string, PrefValue> values;
    std::map<std::string, PrefValue> keptAside;
    std::map<std::string, std::string> unreadable;  // key -> why it cannot be read
    bool failWrites = false;
    std::string failReason = "No space left on device";
    bool failKeepAside = false;
    std::optional<std::string> blockedBecause;  // writeBlocked()'s answer
    int writes = 0;
    std::map<std::string, std::function<void()>> watchers;

    platform::ReadOutcome readData(const std::string& key) override;
    platform::WriteOutcome setData(const std::string& key, const std::string& bytes) override;
    std::optional<std::string> stringForKey(const std::string& key) override;
    bool setString(const std::string& key, const std::string& value) override;
    // Named "<key>.unreadable-N" or "<key>.before-replace-N".
    std::optional<std::string> keepAside(const std::string& key, platform::Aside why) override;
    std::optional<std::string> writeBlocked() override { return blockedBecause; }
    void watch(const std::string& key, std::function<void()> changed) override {
        watchers[key] = std::move(changed);
    }
    // Background writes run at once unless `holdWrites`; then they wait, in
    // order, for runPendingWrites (or waitForWrites).
    bool holdWrites = false;
    void setDataInBackground(const std::string& key, std::function<platform::Encoded()> encode,
                             std::function<void(const platform::WriteOutcome&)> done) override;
    void waitForWrites() override { runPendingWrites(); }
    // Runs the oldest held write as setData would and tells its outcome;
    // false when none is held.
    bool runNextWrite();
    // Runs held writes until none is left (those their outcomes start too);
    // gives how many ran.
    int runPendingWrites();
    std::size_t pendingWrites() const { return pending_.size(); }
    // What another program would do: store bytes under the key and let the watcher know.
    void changeOutside(const std::string& key, const std::string& bytes);
    // As the real store does, a write finding the library's bytes other than
    // what was last read or written keeps them in keptAside, as
    // "<key>.outside-edit-N", and says so in its outcome.
    std::map<std::string, std::string> lastKnown;

private:
    struct PendingWrite {
        std::string key;
        std::function<platform::Encoded()> encode;
        std::function<void(const platform::WriteOutcome&)> done;
    };
    void write(PendingWrite job);
    std::deque<PendingWrite> pending_;
};

// Files on the real file system (tests use a temporary folder), with failures on demand.
class FakeFiles : public platform::Files {
public:
    std::optional<std::string> failWritesWith;
    std::vector<std::string> written;  // paths, in order
    platform::ReadOutcome readFile(const std::string& path) override;
    platform::WriteOutcome writeFile(const std::string& path, const std::string& bytes) override;
};

class FakeResources : public platform::Resources {
public:
    std::map<std::string, std::string> paths;  // "main.html" -> path
    std::optional<std::string> pathForResource(const std::string& name,
                                               const std::string& type) override;
};

class FakeWindowSystem;

class FakeWindow : public platform::Window {
public:
    FakeWindow(FakeWindowSystem& system, platform::WindowOptions options)
        : system(system), options(std::move(options)) {}
    ~FakeWindow() override;
    FakeWindowSystem& system;
    platform::WindowOptions options;
    std::string title;
    bool centered = false;
    platform::Size minSize;
    bool visible = false;
    FakeWindow* sheet = nullptr;  // attached sheet, if any
    std::vector<std::string> calls;

    void setTitle(const std::string& t) override;
    void center() override;
    void setMinSize(platform::Size size) override;
    void makeKeyAndOrderFront() override;
    void orderOut() override;
    bool isVisible() const override { return visible; }
    void beginSheet(platform::Window& s) override;
    void endSheet(platform::Window& s) override;
    // Starts at the asked content size, at the origin.
    platform::Rect rect{0, 0, options.contentSize.width, options.contentSize.height};
    std::function<void()> settled;
    platform::Rect frame() const override { return rect; }
    void setFrame(const platform::Rect& frame) override;
    void setSize(platform::Size size) override;
    std::optional<platform::Size> decorationSize;
    std::optional<platform::Size> decorations() const override { return decorationSize; }
    void onFrameSettled(std::function<void()> s) override { settled = std::move(s); }
    // What the user moving or resizing the window would do, once it settles.
    void userMoved(const platform::Rect& frame);
};

class FakeWebView : public platform::WebView {
public:
    FakeWebView(FakeWindowSystem& system, std::uint64_t id, platform::ScriptMessageHandler& handler,
                std::string handlerName)
        : system(system), id(id), handler(handler), handlerName(std::move(handlerName)) {}
    ~FakeWebView() override;
    FakeWindowSystem& system;
    platform::WebView* related = nullptr;
    std::uint64_t id;
    platform::ScriptMessageHandler& handler;
    std::string handlerName;
    std::vector<std::string> loaded;     // pages loaded, oldest first
    std::vector<std::string> startScripts;  // each load's start script, "" for none
    std::vector<std::string> evaluated;  // scripts evaluated

    std::uint64_t viewId() const override { return id; }
    void loadHTMLString(const std::string& html) override { loadHTMLStringWithScript(html, ""); }
    void loadHTMLStringWithScript(const std::string& html, const std::string& startScript) override {
        loaded.push_back(html);
        startScripts.push_back(startScript);
    }
    void evaluateJavaScript(const std::string& script) override { evaluated.push_back(script); }
    platform::DropReceiver* dropReceiver = nullptr;  // where drops on this view go
    void receiveDrops(platform::DropReceiver* receiver) override { dropReceiver = receiver; }
    // What page script would do: post a body (JSON text) from this view.
    void post(const std::string& bodyJson) { handler.didReceiveScriptMessage({bodyJson, id}); }
};

// Answers about dropped URIs from a table the test fills; a URI not in it
// names nothing. Answers when `answer()` is called, as a worker would later.
class FakeDroppedFiles : public platform::DroppedFiles {
public:
    std::map<std::string, platform::DroppedFile> known;
    std::vector<std::vector<std::string>> asked;  // each call's URIs
    void describe(std::vector<std::string> uris,
                  std::function<void(std::vector<platform::DroppedFile>)> done) override {
        asked.push_back(uris);
        pending_.emplace_back(std::move(uris), std::move(done));
    }
    // Gives every pending call its answers; false when none was pending.
    bool answer() {
        auto calls = std::move(pending_);
        pending_.clear();
        for (auto& [uris, done] : calls) {
            std::vector<platform::DroppedFile> answers;
            for (const auto& uri : uris) {
                auto found = known.find(uri);
                answers.push_back(found != known.end() ? found->second : platform::DroppedFile{uri});
            }
            done(std::move(answers));
        }
        return !calls.empty();
    }

private:
    std::vector<std::pair<std::vector<std::string>,
                          std::function<void(std::vector<platform::DroppedFile>)>>>
        pending_;
};

class FakeWindowSystem : public platform::WindowSystem {
public:
    // Windows and web views that exist now (owned by the caller), oldest first.
    std::vector<FakeWindow*> windows;
    std::vector<FakeWebView*> webViews;
    int windowsMade = 0;
    std::uint64_t nextId = 1;

    std::unique_ptr<platform::Window> createWindow(const platform::WindowOptions& options) override;
    std::unique_ptr<platform::WebView> createWebView(platform::Window& window,
                                                     const std::string& handlerName,
                                                     platform::ScriptMessageHandler& handler,
                                                     platform::WebView* related) override;
    // X11 by default: windows can be placed. No monitors, no pointer known.
    bool placeable = true;
    std::vector<platform::Monitor> screens;
    std::optional<platform::Point> pointerAt;
    bool canPlaceWindows() const override { return placeable; }
    // What the controller gave for the pages' link icons.
    platform::LinkIconLookup linkIcons;
    void setLinkIcons(platform::LinkIconLookup lookup) override { linkIcons = std::move(lookup); }
    std::vector<platform::Monitor> monitors() const override { return screens; }
    std::optional<platform::Point> pointer() const override { return pointerAt; }
    std::vector<std::string> copied;  // each text put on the clipboard
    void copyToClipboard(const std::string& text) override { copied.push_back(text); }
};

class FakeModal : public platform::Modal {
public:
    std::deque<int> alertAnswers;  // answers for the next alerts; -1 when empty
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::deque<std::optional<platform::AppChoice>> appAnswers;
    int appChoosers = 0;
    std::vector<platform::AlertOptions> alerts;
    std::vector<platform::OpenPanelOptions> openPanels;
    std::vector<platform::SavePanelOptions> savePanels;
    std::function<void()> duringModal;  // runs inside the next modal call

    int runAlert(const platform::AlertOptions& options) override;
    std::optional<std::string> runOpenPanel(const platform::OpenPanelOptions& options) override;
    std::optional<std::string> runSavePanel(const platform::SavePanelOptions& options) override;
    std::optional<platform::AppChoice> runAppChooser() override;

private:
    void runDuringModal();
};

// Records plans; a step is "installed" unless its target is in `notInstalled`.
class FakeLauncher : public platform::Launcher {
public:
    std::vector<platform::LaunchPlan> launches;
    std::vector<std::string> notInstalled;  // step targets that are not installed
    std::vector<std::string> missingPaths;  // required paths that do not exist
    std::optional<std::string> failWith;    // the next installed step fails with this text
    // The exit handler of the last launch, for the test to call.
    std::function<void(const platform::ExitReport&)> lastExitHandler;
    platform::LaunchOutcome launch(const platform::LaunchPlan& plan,
                                   std::function<void(const platform::ExitReport&)> onFailedExit) override;
};

// Facts of the machine for health checks, set by the test.
class FakeProbe : public platform::HealthProbe {
public:
    std::vector<std::string> paths;     // paths that exist
    std::vector<std::string> missing;   // step targets not installed (others are)
    std::vector<std::string> commands;  // commands found
    bool pathExists(const std::string& path) override;
    bool stepAvailable(const platform::LaunchStep& step) override;
    bool commandFound(const std::string& name) override;
};

// Runs the work only when the test says so, then queues the answer on the main queue.
class FakeHealthChecker : public platform::HealthChecker {
public:
    explicit FakeHealthChecker(platform::MainQueue& mainQueue) : mainQueue_(mainQueue) {}
    FakeProbe probe;
    int started = 0;
    void check(std::function<std::string(platform::HealthProbe&)> work,
               std::function<void(std::string)> done) override;
    // Runs the checks asked for so far; their answers wait on the main queue.
    int runPending();

private:
    platform::MainQueue& mainQueue_;
    std::vector<std::pair<std::function<std::string(platform::HealthProbe&)>,
                          std::function<void(std::string)>>>
        pending_;
};

struct Notification {
    std::string title;
    std::string body;
    bool operator==(const Notification&) const = default;
};

class FakeNotifications : public platform::Notifications {
public:
    std::vector<Notification> sent;
    void send(const std::string& title, const std::string& body) override {
        sent.push_back({title, body});
    }
};

class FakeStatusItem : public platform::StatusItem {
public:
    std::string title;
    std::string toolTipTitle;
    std::string toolTipDescription;
    std::vector<std::vector<platform::MenuItem>> menusShown;
    void setTitle(const std::string& t) override { title = t; }
    void setToolTip(const std::string& t, const std::string& description) override {
        toolTipTitle = t;
        toolTipDescription = description;
    }
    void popUpMenu(const std::vector<platform::MenuItem>& menu) override {
        menusShown.push_back(menu);
    }
    bool host = true;
    bool hasHost() override { return host; }
};

class FakeStatusBar : public platform::StatusBar {
public:
    FakeStatusItem* item = nullptr;
    platform::StatusItemClient* client = nullptr;
    // What the items made from now on say of their tray.
    bool hostPresent = true;
    std::unique_ptr<platform::StatusItem> createStatusItem(
        platform::StatusItemClient& c) override;
};

class FakeKeyMonitors : public platform::KeyMonitors {
public:
    // One global shortcut as asked for; live while the program holds its token.
    struct Grab {
        platform::Chord chord;
        std::function<void(const platform::KeyEvent&)> handler;
        std::function<void(const platform::ShortcutStatus&)> status;
        bool userChanged = false;
        bool live = true;
        bool configurable = false;  // the desktop has its own dialog for it
        int configured = 0;         // times that dialog was asked for
        std::function<void()> configureFailed;  // what the desktop's failure to open it calls
    };
    std::vector<std::shared_ptr<Grab>> global;  // every request, in order
    std::vector<std::function<bool(const platform::KeyEvent&)>> local;
    // What a new request hears before addGlobalMonitor returns; nothing: no
    // answer until `tell`.
    std::optional<platform::ShortcutStatus> answer =
        platform::ShortcutStatus{platform::ShortcutStatus::State::Active};
    std::unique_ptr<platform::MonitorToken> addGlobalMonitor(
        const platform::Chord& chord, std::function<void(const platform::KeyEvent&)> handler,
        std::function<void(const platform::ShortcutStatus&)> status, bool userChanged) override;
    // The live grabs, newest last.
    std::vector<std::shared_ptr<Grab>> liveGrabs() const;
    // A press the desktop delivers to every live grab.
    void pressGlobal(const platform::KeyEvent& event);
    // The desktop's news about every live grab.
    void tell(const platform::ShortcutStatus& status);
    std::unique_ptr<platform::MonitorToken> addLocalMonitor(
        std::function<bool(const platform::KeyEvent&)> handler) override;
};

class FakeLoginItem : public platform::LoginItem {
public:
    bool supported = true;
    platform::LoginItemStatus current = platform::LoginItemStatus::NotRegistered;
    bool refuse = false;  // registration calls fail and change nothing
    std::vector<std::string> calls;
    bool isSupported() override { return supported; }
    platform::LoginItemStatus status() override { return current; }
    bool registerItem() override;
    std::vector<std::string> launchArguments;
    void setLaunchArguments(std::vector<std::string> arguments) override {
        launchArguments = std::move(arguments);
    }
    bool unregisterItem() override;
};

class FakeApplication : public platform::Application {
public:
    std::optional<platform::ActivationPolicy> policy;
    bool active = false;
    bool terminated = false;
    std::function<void()> onTerminate;  // runs as terminate is called
    int activations = 0;
    void setActivationPolicy(platform::ActivationPolicy p) override { policy = p; }
    std::vector<std::string> activationTokens;
    void activateIgnoringOtherApps() override {
        active = true;
        ++activations;
    }
    void useActivationToken(const std::string& token) override {
        activationTokens.push_back(token);
    }
    bool isActive() override { return active; }
    void terminate() override {
        if (onTerminate) onTerminate();
        terminated = true;
    }
};

class FakeMainQueue : public platform::MainQueue {
public:
    std::deque<std::function<void()>> tasks;
    void async(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    // Runs queued tasks, including those they queue; gives how many ran.
    int drain();
};

class FakeConsole : public platform::Console {
public:
    std::vector<std::string> lines;
    void writeLine(const std::string& line) override { lines.push_back(line); }
};

// Installed applications the test sets. A watch answers only when the test
// says so, as the real index answers later from its thread: `install`
// changes the list and, once watched, tells the watcher at once.
class FakeAppIndex : public platform::AppIndex {
public:
    std::vector<platform::InstalledApp> apps;
    int watches = 0;
    int reads = 0;
    void watch(std::function<void(std::vector<platform::InstalledApp>)> changed) override {
        ++watches;
        changed_ = std::move(changed);
    }
    std::vector<platform::InstalledApp> readNow() override {
        ++reads;
        return apps;
    }
    void install(std::vector<platform::InstalledApp> now);

private:
    std::function<void(std::vector<platform::InstalledApp>)> changed_;
};

// All of the above, wired into one platform::Platform.
struct FakePlatform {
    FakeApplication application;
    FakeMainQueue mainQueue;
    FakeConsole console;
    FakePreferences preferences;
    FakeResources resources;
    FakeWindowSystem windows;
    FakeModal modal;
    FakeLauncher launcher;
    FakeHealthChecker healthChecker{mainQueue};
    FakeNotifications notifications;
    FakeFiles files;
    FakeStatusBar statusBar;
    FakeKeyMonitors keyMonitors;
    FakeLoginItem loginItem;
    FakeAppIndex appIndex;
    platform::Platform platform{application,   mainQueue,     console,   preferences,
                                resources,     windows,       modal,     launcher,
                                healthChecker, notifications, files,     statusBar,
                                keyMonitors,   loginItem,     appIndex,
                                platform::HostInfo{platform::HostInfo::Kind::Linux,
                                                   "/home/tester", "/bin/bash", ""}};
};

}  // namespace vantarel::fake
