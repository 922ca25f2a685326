/*
 * Checks the controller at its two early stages: built but idle, and launched. Building makes the
 * two message handlers and nothing visible; the launch then connects them back to the controller,
 * loads the groups, fills the board page and creates the status item, window and key monitors. The
 * last test takes the board template away and expects the rest to keep working.
 */
#include "board/web_handler.h"
#include "dialogs/dialog_handler.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

using StartupTest = AppTest;

TEST_F(StartupTest, CreatingTheControllerDoesNothingElse) {
    EXPECT_TRUE(app->groups.empty());
    EXPECT_FALSE(app->mainWindow);
    EXPECT_FALSE(app->statusItem);
    EXPECT_TRUE(app->webHandler);
    EXPECT_TRUE(app->dialogHandler);
    // The handler refers to the controller weakly, and that link is made at launch, not on
    // construction.
    EXPECT_TRUE(app->webHandler->delegate.expired());
    EXPECT_TRUE(fp.preferences.values.empty());
}

TEST_F(StartupTest, LaunchingWiresLoadsAndShowsTheBoard) {
    launchWith(std::string{});
    EXPECT_EQ(fp.application.policy, platform::ActivationPolicy::Accessory);
    EXPECT_EQ(app->webHandler->delegate.lock(), app);
    EXPECT_EQ(app->dialogHandler->delegate.lock(), app);
    EXPECT_EQ(app->groups.size(), 4u);
    ASSERT_TRUE(fp.statusBar.item);
    EXPECT_EQ(fp.statusBar.item->title, "🚀");
    auto& window = mainWindow();
    EXPECT_EQ(window.title, "Shortcuts Manager");
    EXPECT_EQ(window.options.contentSize.width, 900);
    EXPECT_EQ(window.options.contentSize.height, 650);
    EXPECT_TRUE(window.options.closable);
    // The window object must outlive a close so that it can be shown again.
    EXPECT_FALSE(window.options.releasedWhenClosed);
    EXPECT_EQ(window.minSize.width, 600);
    EXPECT_EQ(window.minSize.height, 400);
    EXPECT_TRUE(window.centered);
    EXPECT_TRUE(window.visible);
    // Showing comes last, after size and position are set.
    EXPECT_EQ(window.calls.back(), "makeKeyAndOrderFront");
    EXPECT_TRUE(fp.application.active);
    EXPECT_EQ(mainView().handlerName, "vantarel");
    ASSERT_EQ(mainView().loaded.size(), 1u);
    EXPECT_EQ(mainView().loaded[0], "<main>" + *encodeLibrary(app->groups) + "</main>");
    EXPECT_EQ(fp.keyMonitors.global.size(), 1u);
    EXPECT_EQ(fp.keyMonitors.local.size(), 1u);
    EXPECT_TRUE(app->eventMonitor);
    EXPECT_TRUE(fp.console.lines.empty()) << "start-up writes nothing";
}

TEST_F(StartupTest, MissingBoardTemplateShowsTheErrorPageButTheShellWorks) {
    removeTemplate("main.html");
    launchWith(std::string{});
    EXPECT_EQ(mainView().loaded.at(0),
              "<html><body><h1>Error: main.html not found</h1></body></html>");
    EXPECT_TRUE(fp.statusBar.item);
    // The launch showed the window, so one toggle must hide it even with the error page inside.
    app->toggleWindow();
    EXPECT_FALSE(mainWindow().visible);
}

}  // namespace
}  // namespace vantarel::testing
