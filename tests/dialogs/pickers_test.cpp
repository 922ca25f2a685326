#include "dialogs/pickers.h"

#include "support/fixture.h"

namespace vantarel::testing {
namespace {

TEST(ScriptCall, ArgumentReachesThePageUnchanged) {
    const std::pair<std::string, std::string> cases[] = {
        {"/plain/path", "setPath('/plain/path')"},
        {"it's", R"(setPath('it\'s'))"},
        {R"(C:\x\')", R"(setPath('C:\\x\\\''))"},
        {"two\nlines", R"(setPath('two\nlines'))"},
        {"", "setPath('')"},
    };
    for (const auto& [text, script] : cases) EXPECT_EQ(scriptCall("setPath", text), script);
}

TEST(PickerPaths, ParentAndName) {
    EXPECT_EQ(parentFolder("/usr/share/applications/firefox-esr.desktop"), "/usr/share/applications");
    EXPECT_EQ(nameWithoutExtension("/usr/share/applications/firefox-esr.desktop"), "firefox-esr");
    EXPECT_EQ(nameWithoutExtension("/Applications/Foo.Bar.app"), "Foo.Bar");
    EXPECT_EQ(nameWithoutExtension("/Applications/Terminal.app/"), "Terminal");
    EXPECT_EQ(parentFolder("/Applications/Utilities/Terminal.app/"), "/Applications/Utilities");
}

class PickersTest : public AppTest {
protected:
    void SetUp() override {
        launchWith(sampleLibrary());
        app->showAddDialog("A");
    }
};

TEST_F(PickersTest, FolderPickerRemembersPerActionTypeAndTellsThePage) {
    fp.modal.openAnswers = {"/home/me/it's \\ here/"};
    app->browseFolder("Finder");
    const auto& panel = fp.modal.openPanels.at(0);
    EXPECT_FALSE(panel.canChooseFiles);
    EXPECT_TRUE(panel.canChooseDirectories);
    EXPECT_FALSE(panel.allowsMultipleSelection);
    EXPECT_FALSE(panel.directory);
    EXPECT_EQ(fp.preferences.stringForKey("lastBrowsePath_Finder"), "/home/me/it's \\ here");
    EXPECT_EQ(dialogView()->evaluated, std::vector<std::string>{R"(setPath('/home/me/it\'s \\ here'))"});

    fp.modal.openAnswers = {std::nullopt};
    app->browseFolder("Finder");
    EXPECT_EQ(fp.modal.openPanels.at(1).directory, "/home/me/it's \\ here");
    app->browseFolder("finder");
    EXPECT_FALSE(fp.modal.openPanels.at(2).directory) << "letter case makes another key";
    EXPECT_EQ(dialogView()->evaluated.size(), 1u) << "a cancel tells the page nothing";
}

TEST_F(PickersTest, ApplicationPickerStartsInTheApplicationsFolder) {
    fp.modal.openAnswers = {"/usr/share/applications/extra/org.example.Tool.desktop"};
    app->browseApp();
    const auto& panel = fp.modal.openPanels.at(0);
    EXPECT_TRUE(panel.canChooseFiles);
    EXPECT_FALSE(panel.canChooseDirectories);
    EXPECT_EQ(panel.allowedContentTypes,
              std::vector<platform::ContentType>{platform::ContentType::Application});
    EXPECT_EQ(panel.directory, "/usr/share/applications");
    EXPECT_EQ(fp.preferences.stringForKey("lastBrowsePath_App"), "/usr/share/applications/extra");
    EXPECT_EQ(dialogView()->evaluated.at(0), "setAppName('org.example.Tool')");
    app->browseFolder("App");  // shares the remembered folder
    EXPECT_EQ(fp.modal.openPanels.at(1).directory, "/usr/share/applications/extra");
}

TEST_F(PickersTest, ClosedDialogStillRemembersButSendsNothing) {
    fp.modal.openAnswers = {"/chosen"};
    fp.modal.duringModal = [&] { app->closeDialog(); };
    app->browseFolder("Shell");
    EXPECT_EQ(fp.preferences.stringForKey("lastBrowsePath_Shell"), "/chosen");
    EXPECT_FALSE(app->dialogWebView);
}

}  // namespace
}  // namespace vantarel::testing
