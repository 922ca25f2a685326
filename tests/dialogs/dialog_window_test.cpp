/*
 * Opens each kind of dialog on the fake window system and checks the window, its sheet on the main
 * window and the page loaded into it. One dialog is open at a time: opening another closes the
 * first, and closing when none is open does nothing. Closing drops the window and its web view but
 * keeps the ids of the group and link that were being edited.
 */
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

class DialogWindowTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
    // Needs an open dialog, as the pointer is dereferenced unchecked; the cast throws if the
    // window is not the fake one.
    fake::FakeWindow& dialog() { return dynamic_cast<fake::FakeWindow&>(*app->dialogWindow); }
};

TEST_F(DialogWindowTest, EachDialogHasItsTitleAndSize) {
    // Gives the shortcut page a title to fill in, so the title check in the loop holds for it as
    // for the others.
    installTemplate("shortcut-dialog.html", "<title>{{DIALOG_TITLE}}</title>{{SHORTCUT_JSON}}");
    struct Case {
        std::function<void()> open;
        const char* title;
        int width;
        int height;
    };
    const Case cases[] = {
        {[&] { app->showAddDialog("A"); }, "Add New Link", 700, 460},
        {[&] { app->showEditDialog("A", "a1"); }, "Edit Link", 700, 460},
        {[&] { app->showAddGroupDialog(); }, "Add New Group", 500, 500},
        {[&] { app->showEditGroupDialog("B"); }, "Edit Group", 500, 500},
        {[&] { app->showShortcutDialog(); }, "Shortcut", 480, 250},
    };
    for (const auto& c : cases) {
        c.open();
        ASSERT_TRUE(app->dialogWindow) << c.title;
        EXPECT_EQ(dialog().title, c.title);
        EXPECT_EQ(dialog().options.contentSize.width, c.width);
        EXPECT_EQ(dialog().options.contentSize.height, c.height);
        EXPECT_FALSE(dialog().options.closable);
        // Resizable down to a minimum the backend cuts to the screen, not min == max.
        EXPECT_TRUE(dialog().options.resizable);
        EXPECT_EQ(dialog().minSize.width, 420);
        // 260 for the link and group dialogs, but 250 for the shortcut dialog, whose minimum must
        // not exceed its own height.
        EXPECT_EQ(dialog().minSize.height, std::min(c.height, 260));
        EXPECT_EQ(mainWindow().sheet, &dialog());
        EXPECT_EQ(dialogView()->handlerName, "vantarel");
        EXPECT_EQ(dialogView()->related, app->webView.get()) << "shares the board's web process";
        EXPECT_NE(dialogView()->loaded.at(0).find(std::string("<title>") + c.title), std::string::npos);
        app->closeDialog();
    }
}

TEST_F(DialogWindowTest, CloseForgetsTheSheetOnceAndKeepsTheIdentifiers) {
    app->showEditDialog("A", "a2");
    app->closeDialog();
    EXPECT_FALSE(app->dialogWindow);
    EXPECT_FALSE(app->dialogWebView);
    EXPECT_EQ(mainWindow().sheet, nullptr);
    // Counted after the first close, so any further call to the main window shows up as a
    // difference.
    const auto calls = mainWindow().calls.size();
    app->closeDialog();
    app->cancelDialog();
    EXPECT_EQ(mainWindow().calls.size(), calls) << "closing twice must do nothing";
    EXPECT_EQ(app->currentGroupId, "A");
    EXPECT_EQ(app->currentLinkId, "a2");
    EXPECT_TRUE(app->isEditMode);
}

TEST_F(DialogWindowTest, OpeningASecondDialogClosesTheFirst) {
    app->showAddDialog("A");
    app->showAddGroupDialog();
    EXPECT_EQ(fp.windows.windows.size(), 2u) << "main window and one dialog only";
    EXPECT_EQ(dialog().title, "Add New Group");
    app->closeDialog();
    EXPECT_EQ(mainWindow().sheet, nullptr);
    EXPECT_EQ(fp.windows.windows.size(), 1u);
}

TEST_F(DialogWindowTest, MissingTemplatesStillOpenWithTheErrorPage) {
    // Taken away after the launch, so the dialogs meet the missing files on opening and must show
    // an error page instead of failing to open.
    removeTemplate("dialog.html");
    removeTemplate("group-dialog.html");
    app->showAddDialog("A");
    EXPECT_EQ(dialogView()->loaded.at(0),
              "<html><body><h1>Error: dialog.html not found</h1></body></html>");
    app->showAddGroupDialog();
    EXPECT_EQ(dialogView()->loaded.at(0),
              "<html><body><h1>Error: group-dialog.html not found</h1></body></html>");
}

}  // namespace
}  // namespace vantarel::testing
