/*
 * Checks how a choice in a system picker gets back to the open dialog page. The folder picker
 * takes its starting place from the typed text or from the folder last chosen for the same action
 * type, stores the new choice, and then has the page run a script call with the path. The
 * application picker hands over an id and a name the same way but stores no folder. Since the
 * result travels as script source, quoting is tested first and on its own.
 */
#include "dialogs/pickers.h"

#include "support/fixture.h"

namespace vantarel::testing {
namespace {

// Inside single quotes, a backslash is doubled, a quote gets a backslash before it, and a line
// break becomes \n. Without this the text would end the string early or reach the page changed:
// C:\x\' is sent as C:\\x\\\'.
TEST(ScriptCall, ArgumentReachesThePageUnchanged) {
    const std::pair<std::string, std::string> cases[] = {
        {"/plain/path", "setPath('/plain/path')"},
        {"it's", R"(setPath('it\'s'))"},
        {R"(C:\x\')", R"(setPath('C:\\x\\\''))"},
        {"two\nlines", R"(setPath('two\nlines'))"},
        {"", "setPath('')"},
    };
    for (const auto& [text, script] : cases) EXPECT_EQ(scriptCall("setPath", text), script);
    EXPECT_EQ(scriptCall("setAppName", std::vector<std::string>{"org.x.It's", "It's"}), R"(setAppName('org.x.It\'s', 'It\'s'))");
}

class PickersTest : public AppTest {
protected:
    // The pickers report to the dialog's page, so a dialog has to be open before they run.
    void SetUp() override {
        launchWith(sampleLibrary());
        app->showAddDialog("A");
    }
};

TEST_F(PickersTest, FolderPickerRemembersPerActionTypeAndTellsThePage) {
    // The trailing slash is dropped both in the stored folder and in the path sent to the page.
    fp.modal.openAnswers = {"/home/me/it's \\ here/"};
    app->browseFolder("Finder");
    const auto& panel = fp.modal.openPanels.at(0);
    EXPECT_FALSE(panel.canChooseFiles);
    EXPECT_TRUE(panel.canChooseDirectories);
    EXPECT_FALSE(panel.allowsMultipleSelection);
    EXPECT_FALSE(panel.directory);
    EXPECT_EQ(fp.preferences.stringForKey("lastBrowsePath_Finder"), "/home/me/it's \\ here");
    EXPECT_EQ(dialogView()->evaluated, std::vector<std::string>{R"(setPath('/home/me/it\'s \\ here'))"});

    // An empty answer stands for a cancelled panel; the panel is still recorded, so its starting
    // folder can be checked.
    fp.modal.openAnswers = {std::nullopt};
    app->browseFolder("Finder");
    EXPECT_EQ(fp.modal.openPanels.at(1).directory, "/home/me/it's \\ here");
    app->browseFolder("finder");
    EXPECT_FALSE(fp.modal.openPanels.at(2).directory) << "letter case makes another key";
    EXPECT_EQ(dialogView()->evaluated.size(), 1u) << "a cancel tells the page nothing";
}

TEST_F(PickersTest, TypedPathWinsOverTheRememberedFolder) {
    fp.preferences.setString("lastBrowsePath_Finder", "/remembered");
    // A leading "~" and a relative path are both resolved against the home folder, /home/tester.
    // Empty text and a web address name no folder, so the remembered one is used.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"", "/remembered"},
        {"~/Projects", "/home/tester/Projects"},
        {"notes/today", "/home/tester/notes/today"},
        {"/srv/data/file.txt", "/srv/data/file.txt"},  // the panel walks up to the folder
        {"https://example.com/", "/remembered"},
    };
    for (const auto& [typed, start] : cases) {
        fp.modal.openAnswers = {std::nullopt};
        app->browseFolder("Finder", typed);
        EXPECT_EQ(fp.modal.openPanels.back().directory, start) << typed;
    }
}

TEST_F(PickersTest, ApplicationPickerHandsThePageTheEntryAndItsName) {
    fp.modal.appAnswers = {platform::AppChoice{"org.example.Tool", "Example's Tool"}};
    app->browseApp();
    EXPECT_EQ(fp.modal.appChoosers, 1);
    EXPECT_EQ(dialogView()->evaluated,
              std::vector<std::string>{R"(setAppName('org.example.Tool', 'Example\'s Tool'))"});
    EXPECT_FALSE(fp.preferences.stringForKey("lastBrowsePath_App")) << "nothing to remember";

    fp.modal.appAnswers = {std::nullopt};
    app->browseApp();
    EXPECT_EQ(dialogView()->evaluated.size(), 1u) << "a cancel tells the page nothing";
}

TEST_F(PickersTest, ClosedDialogStillRemembersButSendsNothing) {
    fp.modal.openAnswers = {"/chosen"};
    // Closes the dialog while the panel is still open, so the choice comes back with no page to
    // receive it. The folder is stored all the same, and the call to the page must be skipped.
    fp.modal.duringModal = [&] { app->closeDialog(); };
    app->browseFolder("Shell");
    EXPECT_EQ(fp.preferences.stringForKey("lastBrowsePath_Shell"), "/chosen");
    EXPECT_FALSE(app->dialogWebView);
}

}  // namespace
}  // namespace vantarel::testing
