/*
 * Stands in for the desktop in tests: many calls are recorded in public fields, and outcomes come
 * from fields the test sets beforehand. Work that would finish later on a real desktop waits in
 * queues until the test runs it: preference writes while holdWrites is set, health checks and main
 * queue tasks. Windows and web views belong to the caller; the window system keeps bare pointers
 * that their destructors take out, so it must outlive them. File calls go to the real file system.
 */
#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "library/store.h"

namespace vantarel::fake {

// --- preferences ---

platform::ReadOutcome FakePreferences::readData(const std::string& key) {
    platform::ReadOutcome out;
    if (auto why = unreadable.find(key); why != unreadable.end()) {
        out.state = platform::ReadOutcome::State::Unreadable;
        out.reason = why->second;
        return out;
    }
    auto it = values.find(key);
    if (it == values.end()) return out;
    if (auto* bytes = std::get_if<Bytes>(&it->second)) {
        out.state = platform::ReadOutcome::State::Ok;
        out.bytes = bytes->value;
        // Remembered so that setData can tell bytes changed from outside from those this side last
        // saw. A missing key or a string value leaves the memory alone.
        lastKnown[key] = bytes->value;
    }
    return out;
}

platform::WriteOutcome FakePreferences::setData(const std::string& key, const std::string& bytes) {
    // A block is reported before a forced failure, and neither counts as a write or changes the
    // value.
    if (blockedBecause) return {false, *blockedBecause, {}};
    if (failWrites) return {false, failReason, {}};
    ++writes;
    platform::WriteOutcome out{true, "", {}};
    const auto known = lastKnown.find(key);
    const auto there = values.find(key);
    const auto* found = there == values.end() ? nullptr : std::get_if<Bytes>(&there->second);
    // If "A" was read, changeOutside then stored "B", and "C" is now written, "B" goes aside
    // before "C" replaces it. A key never read or written here has no known bytes, so it is
    // overwritten without a copy. The number counts copies of every kind: with two already aside,
    // this one ends in 3.
    if (key == kLibraryKey && known != lastKnown.end() && found && found->value != known->second) {
        out.keptAside = key + ".outside-edit-" + std::to_string(keptAside.size() + 1);
        keptAside[out.keptAside] = *found;
    }
    values[key] = Bytes{bytes};
    lastKnown[key] = bytes;
    return out;
}

void FakePreferences::setDataInBackground(
    const std::string& key, std::function<platform::Encoded()> encode,
    std::function<void(const platform::WriteOutcome&)> done) {
    PendingWrite job{key, std::move(encode), std::move(done)};
    if (holdWrites) {
        pending_.push_back(std::move(job));
    } else {
        write(std::move(job));
    }
}

bool FakePreferences::runNextWrite() {
    if (pending_.empty()) return false;
    // The job leaves the queue before it runs, because its outcome handler may queue another write
    // or run the next one.
    auto job = std::move(pending_.front());
    pending_.pop_front();
    write(std::move(job));
    return true;
}

int FakePreferences::runPendingWrites() {
    int ran = 0;
    while (runNextWrite()) ++ran;
    return ran;
}

void FakePreferences::write(PendingWrite job) {
    // Encoding happens when the write runs, not when it was asked for, so a held write carries the
    // state of that later moment. When encoding gives no bytes, setData is not reached and the
    // stored value stays.
    auto encoded = job.encode();
    const auto outcome = encoded.bytes ? setData(job.key, *encoded.bytes)
                                       : platform::WriteOutcome{false, encoded.error, {}};
    if (job.done) job.done(outcome);
}

void FakePreferences::changeOutside(const std::string& key, const std::string& bytes) {
    // lastKnown is left alone on purpose: the difference is what makes the next setData notice the
    // outside edit.
    values[key] = Bytes{bytes};
    if (auto it = watchers.find(key); it != watchers.end() && it->second) it->second();
}

std::optional<std::string> FakePreferences::stringForKey(const std::string& key) {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    if (auto* text = std::get_if<std::string>(&it->second)) return *text;
    return std::nullopt;
}

bool FakePreferences::setString(const std::string& key, const std::string& value) {
    if (failWrites || blockedBecause) return false;
    ++writes;
    values[key] = value;
    return true;
}

std::optional<std::string> FakePreferences::keepAside(const std::string& key, platform::Aside why) {
    if (failKeepAside || unreadable.count(key)) return std::nullopt;
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    const std::string name = key +
                             (why == platform::Aside::BeforeReplace ? ".before-replace-"
                                                                    : ".unreadable-") +
                             std::to_string(keptAside.size() + 1);
    // A copy: the value also stays under its own key.
    keptAside[name] = it->second;
    return name;
}

// --- files ---

platform::ReadOutcome FakeFiles::readFile(const std::string& path) {
    platform::ReadOutcome out;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return out;
    // Set before the checks so that each early return below reports a file that is there but
    // cannot be read; only a finished read turns it to Ok.
    out.state = platform::ReadOutcome::State::Unreadable;
    if (!std::filesystem::is_regular_file(path, error)) {
        out.reason = path + " is not a regular file";
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.reason = "cannot open " + path;
        return out;
    }
    out.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    out.state = platform::ReadOutcome::State::Ok;
    return out;
}

platform::WriteOutcome FakeFiles::writeFile(const std::string& path, const std::string& bytes) {
    written.push_back(path);
    if (failWritesWith) return {false, *failWritesWith, {}};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes what is still buffered, so a failure at that point shows in the stream's
    // state before it is tested.
    out.close();
    if (!out) return {false, "cannot write " + path, {}};
    return {true, "", {}};
}

// --- resources ---

std::optional<std::string> FakeResources::pathForResource(const std::string& name,
                                                          const std::string& type) {
    auto it = paths.find(name + "." + type);
    if (it == paths.end()) return std::nullopt;
    return it->second;
}

// --- windows ---

FakeWindow::~FakeWindow() { std::erase(system.windows, this); }

void FakeWindow::setTitle(const std::string& t) {
    title = t;
    calls.push_back("setTitle");
}
void FakeWindow::center() {
    centered = true;
    calls.push_back("center");
}
void FakeWindow::setMinSize(platform::Size size) {
    minSize = size;
    calls.push_back("setMinSize");
}
void FakeWindow::makeKeyAndOrderFront() {
    visible = true;
    calls.push_back("makeKeyAndOrderFront");
}
void FakeWindow::orderOut() {
    visible = false;
    calls.push_back("orderOut");
}
void FakeWindow::beginSheet(platform::Window& s) {
    sheet = static_cast<FakeWindow*>(&s);
    sheet->visible = true;
    calls.push_back("beginSheet");
}
void FakeWindow::endSheet(platform::Window& s) {
    // Ending a sheet that is not the attached one still hides it, but leaves the attached one in
    // place.
    if (sheet == &s) sheet = nullptr;
    static_cast<FakeWindow&>(s).visible = false;
    calls.push_back("endSheet");
}
void FakeWindow::setFrame(const platform::Rect& frame) {
    rect = frame;
    calls.push_back("setFrame");
}
void FakeWindow::setSize(platform::Size size) {
    rect.width = size.width;
    rect.height = size.height;
    calls.push_back("setSize");
}
void FakeWindow::userMoved(const platform::Rect& frame) {
    // Unlike setFrame, this adds nothing to calls and does tell the settled handler, which keeps
    // the user's moves apart from the program's.
    rect = frame;
    if (settled) settled();
}

FakeWebView::~FakeWebView() { std::erase(system.webViews, this); }

std::unique_ptr<platform::Window> FakeWindowSystem::createWindow(
    const platform::WindowOptions& options) {
    auto window = std::make_unique<FakeWindow>(*this, options);
    // Only a pointer is kept here, as the caller owns the window; windowsMade does not fall when
    // the window goes.
    windows.push_back(window.get());
    ++windowsMade;
    return window;
}

std::unique_ptr<platform::WebView> FakeWindowSystem::createWebView(
    platform::Window&, const std::string& handlerName, platform::ScriptMessageHandler& handler,
    platform::WebView* related) {
    auto view = std::make_unique<FakeWebView>(*this, nextId++, handler, handlerName);
    view->related = related;
    webViews.push_back(view.get());
    return view;
}

// --- modal ---

namespace {
// The next scripted answer, or nothing when the script has run out.
template <typename Answer>
std::optional<Answer> takeAnswer(std::deque<Answer>& answers) {
    if (answers.empty()) return std::nullopt;
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}
}  // namespace

void FakeModal::runDuringModal() {
    if (!duringModal) return;
    // Taken out and cleared before it runs, so a task that opens another modal does not start
    // itself again, and may set a new task for a later one.
    auto task = std::move(duringModal);
    duringModal = nullptr;
    task();
}

int FakeModal::runAlert(const platform::AlertOptions& options) {
    alerts.push_back(options);
    runDuringModal();
    // The answer is taken after the task has run, so the task can still add it to the script. A
    // modal opened by the task takes its answer first.
    return takeAnswer(alertAnswers).value_or(-1);
}

std::optional<std::string> FakeModal::runOpenPanel(const platform::OpenPanelOptions& options) {
    openPanels.push_back(options);
    runDuringModal();
    // The outer optional says whether the script had an answer, the inner one is the answer
    // itself; a scripted nothing and a script that ran out look the same to the caller.
    return takeAnswer(openAnswers).value_or(std::nullopt);
}

std::optional<std::string> FakeModal::runSavePanel(const platform::SavePanelOptions& options) {
    savePanels.push_back(options);
    runDuringModal();
    return takeAnswer(saveAnswers).value_or(std::nullopt);
}

std::optional<platform::AppChoice> FakeModal::runAppChooser() {
    ++appChoosers;
    runDuringModal();
    return takeAnswer(appAnswers).value_or(std::nullopt);
}

// --- launcher, health, status item, keys, login item, queue ---

namespace {
bool listed(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
}  // namespace

platform::LaunchOutcome FakeLauncher::launch(
    const platform::LaunchPlan& plan, std::function<void(const platform::ExitReport&)> onFailedExit) {
    launches.push_back(plan);
    lastExitHandler = std::move(onFailedExit);
    if (!plan.requiredPath.empty() && listed(missingPaths, plan.requiredPath))
        return {false, plan.steps.size(), "No such file or folder: " + plan.requiredPath};
    // The first installed step decides. With two steps and the first not installed, the outcome
    // names index 1, whether it succeeds or fails with failWith. With neither installed the index
    // is 2, the number of steps, meaning that none was tried.
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        if (listed(notInstalled, plan.steps[i].target)) continue;
        if (failWith) return {false, i, *failWith};
        return {true, i, ""};
    }
    return {false, plan.steps.size(), plan.whenNoneInstalled};
}

bool FakeProbe::pathExists(const std::string& path) { return listed(paths, path); }
bool FakeProbe::stepAvailable(const platform::LaunchStep& step) {
    return !listed(missing, step.target);
}
bool FakeProbe::commandFound(const std::string& name) { return listed(commands, name); }

void FakeHealthChecker::check(std::function<std::string(platform::HealthProbe&)> work,
                              std::function<void(std::string)> done) {
    ++started;
    pending_.emplace_back(std::move(work), std::move(done));
}

int FakeHealthChecker::runPending() {
    // Moved out first, so a check asked for while these run waits for the next call.
    auto jobs = std::move(pending_);
    pending_.clear();
    for (auto& [work, done] : jobs) {
        // The work runs here, as the capture is built; only handing over its report waits on the
        // main queue.
        mainQueue_.async([report = work(probe), done = std::move(done)]() mutable {
            done(std::move(report));
        });
    }
    return static_cast<int>(jobs.size());
}

std::unique_ptr<platform::StatusItem> FakeStatusBar::createStatusItem(
    platform::StatusItemClient& c) {
    client = &c;
    auto made = std::make_unique<FakeStatusItem>();
    made->host = hostPresent;
    // Points into an object the caller owns, so it is good only while the caller keeps the item.
    item = made.get();
    return made;
}

namespace {
// Letting go of this token does nothing: the local handler stays in the list.
class NoToken : public platform::MonitorToken {};

class GrabToken : public platform::MonitorToken {
public:
    explicit GrabToken(std::shared_ptr<FakeKeyMonitors::Grab> grab) : grab_(std::move(grab)) {}
    // The grab itself outlives the token, since the list of requests shares it; a test can still
    // inspect it once it is no longer live.
    ~GrabToken() override { grab_->live = false; }
    bool configureInDesktop(std::function<void()> failed) override {
        if (!grab_->configurable) return false;
        ++grab_->configured;
        grab_->configureFailed = std::move(failed);
        return true;
    }

private:
    std::shared_ptr<FakeKeyMonitors::Grab> grab_;
};
}  // namespace

std::unique_ptr<platform::MonitorToken> FakeKeyMonitors::addGlobalMonitor(
    const platform::Chord& chord, std::function<void(const platform::KeyEvent&)> handler,
    std::function<void(const platform::ShortcutStatus&)> status, bool userChanged) {
    auto grab =
        std::make_shared<Grab>(Grab{chord, std::move(handler), std::move(status), userChanged});
    global.push_back(grab);
    // The status handler runs before the caller has its token, so it cannot count on holding one
    // yet.
    if (answer && grab->status) grab->status(*answer);
    return std::make_unique<GrabToken>(grab);
}

std::vector<std::shared_ptr<FakeKeyMonitors::Grab>> FakeKeyMonitors::liveGrabs() const {
    std::vector<std::shared_ptr<Grab>> live;
    for (const auto& grab : global)
        if (grab->live) live.push_back(grab);
    return live;
}

void FakeKeyMonitors::pressGlobal(const platform::KeyEvent& event) {
    // Goes over a copy, as a handler may add or release shortcuts. The second look at live skips
    // one released earlier in the same round; one added now waits for the next press.
    for (const auto& grab : liveGrabs())
        if (grab->live && grab->handler) grab->handler(event);
}

void FakeKeyMonitors::tell(const platform::ShortcutStatus& status) {
    for (const auto& grab : liveGrabs())
        if (grab->live && grab->status) grab->status(status);
}

std::unique_ptr<platform::MonitorToken> FakeKeyMonitors::addLocalMonitor(
    std::function<bool(const platform::KeyEvent&)> handler) {
    local.push_back(std::move(handler));
    return std::make_unique<NoToken>();
}

bool FakeLoginItem::registerItem() {
    calls.push_back("register");
    if (refuse) return false;
    current = platform::LoginItemStatus::Enabled;
    return true;
}

bool FakeLoginItem::unregisterItem() {
    calls.push_back("unregister");
    if (refuse) return false;
    current = platform::LoginItemStatus::NotRegistered;
    return true;
}

int FakeMainQueue::drain() {
    int ran = 0;
    while (!tasks.empty()) {
        // Taken off the queue before it runs, so a task may queue more or drain the queue itself
        // without running twice.
        auto task = std::move(tasks.front());
        tasks.pop_front();
        task();
        ++ran;
    }
    return ran;
}

void FakeAppIndex::install(std::vector<platform::InstalledApp> now) {
    // Stored before the watcher is told, so a readNow from inside it gives the new list.
    apps = std::move(now);
    if (changed_) changed_(apps);
}

}  // namespace vantarel::fake
