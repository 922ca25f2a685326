/*
 * Tests the ways to show and hide the window, from the toggle itself, the hotkey, the tray icon
 * and the menu, and the switching of the login entry, all against a fake platform. Each test
 * starts launched with the window visible, so a first toggle hides it. Hotkey presses go through
 * the key monitors and take effect only when the main queue is drained, whereas clicks and menu
 * actions act at once.
 */
#include "settings/chord.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

using platform::KeyEvent;

class ShellTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
    void pressGlobal(KeyEvent event) { fp.keyMonitors.pressGlobal(event); }
    // The result says whether the program consumed the key; false lets it go on to whatever has
    // the focus.
    bool pressLocal(KeyEvent event) { return fp.keyMonitors.local.at(0)(event); }
    const platform::MenuItem& menuItem(const std::string& title) {
        // Static, so the returned reference outlives the call. The next call replaces the menu, so
        // use each item at once.
        static std::vector<platform::MenuItem> menu;
        menu = app->buildStatusMenu();
        for (const auto& item : menu)
            if (item.title == title) return item;
        throw std::runtime_error("no menu item " + title);
    }
};

TEST_F(ShellTest, ToggleHidesOnlyAFrontmostWindowOfTheActiveApp) {
    app->toggleWindow();
    EXPECT_FALSE(mainWindow().visible);
    app->toggleWindow();
    EXPECT_TRUE(mainWindow().visible);
    // Still visible but behind another program: here the toggle must bring the window forward, as
    // hiding it would look like nothing happened.
    fp.application.active = false;  // another program is in front
    app->toggleWindow();
    EXPECT_TRUE(mainWindow().visible);
    EXPECT_TRUE(fp.application.active);
    EXPECT_EQ(pagesLoaded(), 1) << "toggling keeps the page";
}

TEST_F(ShellTest, HotkeyTogglesLaterFromTheQueue) {
    const KeyEvent shortcut{"KeyL", platform::kModifierCommand | platform::kModifierShift, false};
    pressGlobal(shortcut);
    EXPECT_TRUE(mainWindow().visible) << "toggled inside the monitor";
    fp.mainQueue.drain();
    EXPECT_FALSE(mainWindow().visible);
    // Key repeats are consumed but queue nothing; otherwise holding the keys would show and hide
    // the window in turn.
    KeyEvent repeat = shortcut;
    repeat.isRepeat = true;
    pressGlobal(repeat);
    EXPECT_TRUE(pressLocal(repeat)) << "a held shortcut is still consumed";
    EXPECT_EQ(fp.mainQueue.drain(), 0) << "holding the keys must not flicker";
    EXPECT_TRUE(pressLocal(shortcut));
    fp.mainQueue.drain();
    EXPECT_TRUE(mainWindow().visible);
    // Shift+L without Command is ordinary typing, so it is neither consumed nor queued.
    EXPECT_FALSE(pressLocal({"KeyL", platform::kModifierShift, false}));
    EXPECT_EQ(fp.mainQueue.drain(), 0);
}

TEST_F(ShellTest, StatusItemClicks) {
    // With no click given, the visible window stays up, while the left click after it hides it.
    app->statusBarClicked(std::nullopt);
    EXPECT_TRUE(mainWindow().visible);
    app->statusItemClicked(platform::StatusClick::Left);
    EXPECT_FALSE(mainWindow().visible);
    app->statusItemClicked(platform::StatusClick::Right);
    EXPECT_FALSE(mainWindow().visible);
    ASSERT_EQ(fp.statusBar.item->menusShown.size(), 1u);
    app->statusItemClicked(platform::StatusClick::Left);
    EXPECT_TRUE(mainWindow().visible) << "after the menu a left click toggles again";
}

TEST_F(ShellTest, TheTraysFocusTokenGoesToTheWindowItShows) {
    app->hideWindow();
    // The token comes ahead of the click and has to be kept until the window is shown.
    app->statusItemActivationToken("tray-token");
    app->statusItemClicked(platform::StatusClick::Left);
    EXPECT_EQ(fp.application.activationTokens, std::vector<std::string>{"tray-token"});
    EXPECT_TRUE(mainWindow().visible);
}

TEST_F(ShellTest, MenuEntriesAndTheLoginState) {
    const auto menu = app->buildStatusMenu();
    std::vector<std::string> titles;
    for (const auto& item : menu) titles.push_back(item.separator ? "-" : item.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Show Window", "-", "Launch at Login",
                                                "Start Hidden", "Hide After Launch", "Shortcut…",
                                                "-", "Quit"}));
    // The positions follow the title list above: 2 is Launch at Login, 5 is Shortcut… and 7 is
    // Quit.
    EXPECT_TRUE(menu[2].checkable);
    EXPECT_FALSE(menu[2].checked);
    EXPECT_FALSE(menu[0].checkable);
    EXPECT_FALSE(menu[5].checkable);
    EXPECT_EQ(menu[7].keyEquivalent, "q");

    menuItem("Launch at Login").action();
    EXPECT_TRUE(menuItem("Launch at Login").checked);
    menuItem("Launch at Login").action();
    EXPECT_FALSE(menuItem("Launch at Login").checked);
    EXPECT_EQ(fp.loginItem.calls, (std::vector<std::string>{"register", "unregister"}));

    // Hidden and inactive first, so both checks below depend on Show Window.
    app->toggleWindow();
    fp.application.active = false;
    menuItem("Show Window").action();
    EXPECT_TRUE(mainWindow().visible);
    EXPECT_TRUE(fp.application.active);
    menuItem("Quit").action();
    EXPECT_TRUE(fp.application.terminated);
}

TEST_F(ShellTest, LoginItemStates) {
    // An entry waiting for approval does not count as on, so toggling registers it again instead
    // of removing it.
    fp.loginItem.current = platform::LoginItemStatus::RequiresApproval;
    app->toggleAutoStart();
    EXPECT_EQ(fp.loginItem.calls.back(), "register");
    fp.loginItem.refuse = true;
    fp.loginItem.current = platform::LoginItemStatus::RequiresApproval;
    app->toggleAutoStart();
    EXPECT_FALSE(app->isAutoStartEnabled());
    fp.loginItem.supported = false;
    // Where login entries are not supported, even a status of Enabled reads as off, and toggling
    // makes no call.
    fp.loginItem.current = platform::LoginItemStatus::Enabled;
    EXPECT_FALSE(app->isAutoStartEnabled());
    const auto calls = fp.loginItem.calls.size();
    app->toggleAutoStart();
    EXPECT_EQ(fp.loginItem.calls.size(), calls);
}

}  // namespace
}  // namespace vantarel::testing
