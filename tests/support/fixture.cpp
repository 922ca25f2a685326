/*
 * Gives tests a throwaway folder and an app controller driven through a fake platform. A test
 * launches the controller with stored library text, posts messages as a page would, and then
 * checks the preferences or the scripts the fake web view was asked to evaluate. Posting also
 * drains the main queue, so queued work has run before the test looks. The remaining helpers
 * supply a fixed library and check group placement.
 */
#include "support/fixture.h"

#include <fstream>
#include <random>
#include <sstream>

#include "library/placement.h"
#include "library/store.h"

namespace vantarel::testing {

// Two random numbers in the name keep tests running side by side out of each other's folders.
TempDir::TempDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("vantarel-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the test program.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

void TempDir::write(const std::string& name, const std::string& text) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << text;
}

// A missing file reads as empty text, the same as an empty one.
std::string TempDir::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// app is declared after fp and dir, so it is built last and destroyed first, while the platform it
// was given still exists. Start-up is left to the test, which can swap or remove templates
// beforehand.
AppTest::AppTest() : app(std::make_shared<AppDelegate>(fp.platform)) {
    installTemplate("main.html", kMainTemplate);
    installTemplate("dialog.html", kDialogTemplate);
    installTemplate("group-dialog.html", kGroupDialogTemplate);
}

void AppTest::installTemplate(const std::string& fileName, const std::string& text) {
    dir.write(fileName, text);
    fp.resources.paths[fileName] = dir.file(fileName);
}

// Drops just the lookup entry; the file itself stays in dir.
void AppTest::removeTemplate(const std::string& fileName) { fp.resources.paths.erase(fileName); }

void AppTest::launchWith(const Library& library) { launchWith(*encodeLibrary(library)); }

void AppTest::startWith(const std::string& storedJson) {
    // Empty text leaves the key unset rather than storing empty bytes.
    if (!storedJson.empty()) fp.preferences.values[kLibraryKey] = fake::Bytes{storedJson};
    app->applicationDidFinishLaunching();
    // Reset after start-up, so writes made by boardPageReady in launchWith still count.
    fp.preferences.writes = 0;
}

void AppTest::launchWith(const std::string& storedJson) {
    startWith(storedJson);
    app->boardPageReady();
}

fake::FakeWebView& AppTest::mainView() { return dynamic_cast<fake::FakeWebView&>(*app->webView); }

// Gives null when no dialog view exists, whereas mainView dereferences its pointer and so needs
// one to be set.
fake::FakeWebView* AppTest::dialogView() {
    return dynamic_cast<fake::FakeWebView*>(app->dialogWebView.get());
}

fake::FakeWindow& AppTest::mainWindow() { return dynamic_cast<fake::FakeWindow&>(*app->mainWindow); }

void AppTest::postBoard(const std::string& bodyJson) {
    mainView().post(bodyJson);
    fp.mainQueue.drain();
}

void AppTest::postDialog(const std::string& bodyJson) {
    auto* view = dialogView();
    // A failed ASSERT returns from this helper alone; the calling test carries on.
    ASSERT_NE(view, nullptr) << "no dialog is open";
    view->post(bodyJson);
    fp.mainQueue.drain();
}

// Nothing stored gives an empty library without complaint; unreadable bytes also give one, but
// mark the test failed.
Library AppTest::stored() {
    auto bytes = fp.preferences.dataForKey(kLibraryKey);
    if (!bytes) return {};
    auto library = decodeLibrary(*bytes);
    EXPECT_TRUE(library.has_value()) << "stored library does not read back";
    return library.value_or(Library{});
}

std::string AppTest::storedBytes() { return fp.preferences.dataForKey(kLibraryKey).value_or(""); }

// Each matching script must be a single call with one JSON argument and end in its closing
// bracket. For showNotice("Hi"), 16 characters, the 11-character prefix and the last bracket are
// cut, leaving "Hi" with its quotes to parse.
std::vector<nlohmann::json> pageCalls(const fake::FakeWebView& view, const std::string& function) {
    const std::string call = function + "(";
    std::vector<nlohmann::json> arguments;
    for (const auto& script : view.evaluated) {
        // The bracket in the prefix keeps "show" from matching showNotice.
        if (script.rfind(call, 0) != 0) continue;
        std::string argument = script.substr(call.size(), script.size() - call.size() - 1);
        // An argument handed over as text, `JSON.parse("...")`, is that text's value.
        static const std::string kParsed = "JSON.parse(";
        // Two parses are needed here: the first turns the quoted literal into plain text, the
        // second, below, turns that text into its value.
        if (argument.rfind(kParsed, 0) == 0)
            argument = nlohmann::json::parse(argument.substr(kParsed.size(), argument.size() - kParsed.size() - 1))
                           .get<std::string>();
        arguments.push_back(nlohmann::json::parse(argument));
    }
    return arguments;
}

Library sampleLibrary() {
    auto link = [](std::string id, std::string title, std::string type, std::string payload) {
        return QuickLink{std::move(id), std::move(title), "🔗", "#3b82f6", std::move(type),
                         std::move(payload)};
    };
    LinkGroup a{"A", "Alpha", 10, 20, 180, 250, "#111111", "#222222", "⭐", false,
                {link("a1", "One", "Finder", "/tmp"), link("a2", "Two", "Shell", "echo 2"),
                 link("a3", "Three", "Chrome", "https://example.com/")}};
    LinkGroup b{"B", "Beta", 300, 20, 200, 300, "#333333", "#444444", "", true,
                {link("b1", "Four", "Terminal", "top")}};
    return {a, b};
}

// Compares each pair once. The strict comparisons let boxes touch: with x 0 and w 100, a neighbour
// at x 100 is no overlap. Fewer than two boxes give true.
bool overlapFree(const Library& library) {
    const auto boxes = boxesOf(library);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
                return false;
        }
    return true;
}

}  // namespace vantarel::testing
