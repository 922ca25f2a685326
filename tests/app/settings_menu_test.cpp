// The program's own settings from the tray menu, and what they change.
#include "library/store.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

// Works the tray menu as a user would, by title, and checks the result in the stored preferences.
class SettingsMenuTest : public AppTest {
protected:
    void click(const std::string& title) {
        // The menu is built anew for each click, so the action and check mark belong to the
        // present state and not to an earlier menu.
        for (const auto& item : app->buildStatusMenu())
            if (item.title == title) return item.action();
        FAIL() << "no menu item " << title;
    }
    bool checked(const std::string& title) {
        for (const auto& item : app->buildStatusMenu())
            if (item.title == title) return item.checkable && item.checked;
        ADD_FAILURE() << "no menu item " << title;
        return false;
    }
    // An absent key and a stored empty string both give "". A value stored as bytes makes std::get
    // throw, which fails the test.
    std::string setting(const std::string& key) {
        auto found = fp.preferences.values.find(key);
        return found == fp.preferences.values.end() ? "" : std::get<std::string>(found->second);
    }
};

TEST_F(SettingsMenuTest, StartHiddenGoesIntoTheLoginEntryAndHiddenStartsShowNothing) {
    launchWith(sampleLibrary());
    EXPECT_TRUE(fp.loginItem.launchArguments.empty());
    click("Launch at Login");
    // The login entry exists by now without arguments. Changing the setting has to register it
    // again, or the next login would still open the window; hence two "register" calls.
    click("Start Hidden");
    EXPECT_TRUE(checked("Start Hidden"));
    EXPECT_EQ(setting("startHidden"), "true");
    EXPECT_EQ(fp.loginItem.launchArguments, (std::vector<std::string>{"--hidden"}));
    EXPECT_EQ(fp.loginItem.calls, (std::vector<std::string>{"register", "register"}))
        << "the entry already there is written again";
    click("Start Hidden");
    EXPECT_FALSE(checked("Start Hidden"));
    EXPECT_TRUE(fp.loginItem.launchArguments.empty());

    // A later start reads the setting for the entry it may write.
    fake::FakePlatform second;
    // This platform has the setting but no click takes place, so the arguments can only come from
    // what the start itself reads.
    second.preferences.values["startHidden"] = std::string("true");
    auto other = std::make_shared<AppDelegate>(second.platform);
    other->applicationDidFinishLaunching(/*hidden=*/true);
    EXPECT_EQ(second.loginItem.launchArguments, (std::vector<std::string>{"--hidden"}));
    ASSERT_TRUE(other->mainWindow);
    EXPECT_FALSE(other->mainWindow->isVisible()) << "no window until summoned";
    other->toggleWindow();
    EXPECT_TRUE(other->mainWindow->isVisible());
}

// Three runs separate the conditions: a good start with the setting off, a failed one with it on,
// and a good one with it on. Only the last may hide the window.
TEST_F(SettingsMenuTest, HideAfterLaunchHidesOnceALinkHasStartedOnly) {
    launchWith(sampleLibrary());
    EXPECT_FALSE(checked("Hide After Launch"));
    app->executeLink("a1");
    EXPECT_TRUE(mainWindow().visible) << "off unless set";

    click("Hide After Launch");
    EXPECT_TRUE(checked("Hide After Launch"));
    EXPECT_EQ(setting("hideAfterLaunch"), "true");
    fp.launcher.failWith = "No such file";
    app->executeLink("a1");
    EXPECT_TRUE(mainWindow().visible) << "a failure is told in the board, which stays";
    fp.launcher.failWith.reset();
    app->executeLink("a2");
    EXPECT_FALSE(mainWindow().visible);
}

// A failed write must not look like success: the check mark stays off, in step with what is
// stored, and the board says why.
TEST_F(SettingsMenuTest, ASettingThatCannotBeStoredIsTold) {
    launchWith(sampleLibrary());
    fp.preferences.failWrites = true;
    click("Hide After Launch");
    EXPECT_FALSE(checked("Hide After Launch"));
    ASSERT_FALSE(boardNotices().empty());
    EXPECT_EQ(boardNotices().back()["title"], "The setting could not be saved");
}

TEST_F(SettingsMenuTest, RunsAreNotedApartFromTheLibrary) {
    launchWith(sampleLibrary());
    // Taken after the launch and before the runs, so any difference at the end would come from
    // running links.
    const std::string library = storedBytes();
    app->executeLink("a1");
    app->executeLink("a1");
    app->executeLink("b1");
    auto history = LaunchHistory::decode(
        std::get<fake::Bytes>(fp.preferences.values.at("launch-history")).value);
    ASSERT_TRUE(history);
    // Both scores are asked for with the same second argument, so the difference comes from the
    // runs alone: two for a1 against one for b1. A link that was never run scores exactly 0.
    EXPECT_GT(history->score("a1", 1'900'000'000), history->score("b1", 1'900'000'000));
    EXPECT_EQ(history->score("a2", 1'900'000'000), 0);
    EXPECT_EQ(storedBytes(), library) << "the library does not change for it";
}

TEST_F(SettingsMenuTest, AHistoryItCannotReadIsKeptAsideBeforeItIsReplaced) {
    fp.preferences.values["launch-history"] = fake::Bytes{"not json"};
    launchWith(sampleLibrary());
    app->executeLink("a1");
    ASSERT_EQ(fp.preferences.keptAside.size(), 1u);
    // rfind with position 0 is a prefix test: the copy's key must begin with "launch-history.",
    // whatever follows.
    EXPECT_EQ(fp.preferences.keptAside.begin()->first.rfind("launch-history.", 0), 0u);
    EXPECT_EQ(std::get<fake::Bytes>(fp.preferences.keptAside.begin()->second).value, "not json");
    EXPECT_TRUE(LaunchHistory::decode(
        std::get<fake::Bytes>(fp.preferences.values.at("launch-history")).value));

    // When it cannot be kept aside, it is left alone for the whole run.
    fake::FakePlatform second;
    second.preferences.values["launch-history"] = fake::Bytes{"not json"};
    // With no copy possible, writing a new history would destroy the only bytes there are, so the
    // run below must leave them as they were.
    second.preferences.failKeepAside = true;
    auto other = std::make_shared<AppDelegate>(second.platform);
    other->applicationDidFinishLaunching();
    // This controller was not given the sample library, so the id is taken from the groups it has
    // itself.
    other->executeLink(other->groups.at(0)->links.at(0).id);
    EXPECT_EQ(std::get<fake::Bytes>(second.preferences.values.at("launch-history")).value,
              "not json");
}

TEST_F(SettingsMenuTest, TheFindBoxIsFocusedOnShowRankedByRunsAndEscapeHides) {
    auto focusCalls = [&] {
        int calls = 0;
        for (const auto& script : mainView().evaluated) calls += script == "window.focusFind && focusFind()";
        return calls;
    };
    // Searches from the newest script back, then cuts off the call's opening and its last bracket,
    // so "...setLaunchScores({})" leaves "{}". Null means that no scores were sent.
    auto lastScores = [&] {
        const std::string call = "window.setLaunchScores && setLaunchScores(";
        for (auto it = mainView().evaluated.rbegin(); it != mainView().evaluated.rend(); ++it)
            if (it->rfind(call, 0) == 0)
                return nlohmann::json::parse(it->substr(call.size(), it->size() - call.size() - 1));
        return nlohmann::json();
    };
    launchWith(sampleLibrary());
    // An empty object differs from the null of lastScores, so this also proves that the call was
    // made with no runs yet.
    EXPECT_EQ(lastScores(), nlohmann::json::object()) << "sent once the page is ready";
    app->executeLink("b1");
    EXPECT_GT(lastScores().value("b1", 0.0), 0);

    postBoard(R"({"action":"hideWindow"})");
    EXPECT_FALSE(mainWindow().visible);
    const int before = focusCalls();
    app->toggleWindow();
    EXPECT_TRUE(mainWindow().visible);
    EXPECT_EQ(focusCalls(), before + 1);
    // The window is already visible here, and showing it again still focuses the find box, which
    // gives the second call.
    app->showWindow();
    EXPECT_EQ(focusCalls(), before + 2);
}

}  // namespace
}  // namespace vantarel::testing
