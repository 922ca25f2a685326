#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "library/json_form.h"
#include "platform/fake/fake_platform.h"

namespace vantarel::testing {

// A folder removed with everything in it when the test ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// Templates that show exactly what was filled in.
inline constexpr const char* kMainTemplate = "<main>{{GROUPS_JSON}}</main>";
inline constexpr const char* kDialogTemplate =
    "<title>{{DIALOG_TITLE}}</title><script>L={{LINK_JSON}}</script><div>{{EDIT_BUTTONS}}</div>";
inline constexpr const char* kGroupDialogTemplate =
    "<title>{{DIALOG_TITLE}}</title><script>G={{GROUP_JSON}}</script><div>{{EDIT_BUTTONS}}</div>";

// The arguments of every `function(…)` call `view` was asked to evaluate, oldest first.
std::vector<nlohmann::json> pageCalls(const fake::FakeWebView& view, const std::string& function);

// A controller on the recording fake, with the three templates installed.
class AppTest : public ::testing::Test {
protected:
    AppTest();

    fake::FakePlatform fp;
    TempDir dir;
    std::shared_ptr<AppDelegate> app;

    // Runs start-up with `library` stored (nothing stored when empty text);
    // the board page has not posted yet, so notices for it wait.
    void startWith(const std::string& storedJson);
    // Start-up, then the board page loaded (as its first message would say).
    void launchWith(const Library& library);
    void launchWith(const std::string& storedJson);
    void installTemplate(const std::string& fileName, const std::string& text);
    void removeTemplate(const std::string& fileName);

    fake::FakeWebView& mainView();
    fake::FakeWebView* dialogView();
    fake::FakeWindow& mainWindow();
    // Posts a body from the board page / the open dialog page, then runs the queue.
    void postBoard(const std::string& bodyJson);
    void postDialog(const std::string& bodyJson);
    // The library as stored in the preferences, read back, and its bytes.
    Library stored();
    std::string storedBytes();
    // The notices the board page was asked to show, oldest first.
    std::vector<nlohmann::json> boardNotices() { return pageCalls(mainView(), "showNotice"); }
    int pagesLoaded() { return static_cast<int>(mainView().loaded.size()); }
};

// A small library: groups "A" (links a1, a2, a3) and "B" (link b1), fixed ids.
Library sampleLibrary();
// Whether no two groups' boxes, as the page draws them, overlap.
bool overlapFree(const Library& library);

}  // namespace vantarel::testing
