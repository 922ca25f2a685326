// The board's own menu, the tray menu's settings for desktops without a tray,
// and a hidden start where nothing could bring the window back.
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

using State = platform::ShortcutStatus::State;

// Reads back what the board's page was told through setAppMenu and the notices, so the tests judge
// what the user would see, not the controller's own state.
class BoardMenuTest : public AppTest {
protected:
    // The items the board was last told, as "title" or "title=checked".
    std::vector<std::string> lastBoardMenu() {
        const auto calls = pageCalls(mainView(), "setAppMenu");
        // Before the first setAppMenu call the list is empty, so a test may index the result only
        // after a launch that has sent the menu.
        if (calls.empty()) return {};
        std::vector<std::string> shown;
        for (const auto& item : calls.back()) {
            // Separators are sorted out first because the other two branches read a title. The
            // "=on" or "=off" suffix appears only where the item carries a check mark, so "Quit"
            // stays bare.
            if (item.value("separator", false)) shown.push_back("-");
            else if (item.contains("checked"))
                shown.push_back(item["title"].get<std::string>() + "=" +
                                (item["checked"].get<bool>() ? "on" : "off"));
            else shown.push_back(item["title"].get<std::string>());
        }
        return shown;
    }
    std::vector<std::string> noticeTitles() {
        std::vector<std::string> titles;
        for (const auto& notice : boardNotices()) titles.push_back(notice["title"]);
        return titles;
    }
};

TEST_F(BoardMenuTest, TheBoardShowsTheTrayMenusSettingsAndRunsThemAsTheTrayDoes) {
    launchWith(sampleLibrary());
    EXPECT_EQ(lastBoardMenu(),
              (std::vector<std::string>{"Launch at Login=off", "Start Hidden=off",
                                        "Hide After Launch=off", "Shortcut…", "-", "Quit"}))
        << "sent once the page is ready; Show Window is left out, being the window";

    postBoard(R"({"action":"menuItem","title":"Start Hidden"})");
    EXPECT_EQ(std::get<std::string>(fp.preferences.values["startHidden"]), "true");
    EXPECT_EQ(lastBoardMenu()[1], "Start Hidden=on") << "the check mark follows at once";

    // Start Hidden was switched on just above, so the login entry written now must already carry
    // --hidden.
    postBoard(R"({"action":"menuItem","title":"Launch at Login"})");
    EXPECT_EQ(fp.loginItem.launchArguments, (std::vector<std::string>{"--hidden"}));
    EXPECT_EQ(lastBoardMenu()[0], "Launch at Login=on");

    // The tray's own item runs the same code and the board follows it too.
    for (const auto& item : app->buildStatusMenu())
        if (item.title == "Hide After Launch") item.action();
    EXPECT_EQ(lastBoardMenu()[2], "Hide After Launch=on");

    // The four messages below are a title the board does not list, an empty title, a number as
    // title, and no title. Counting the scripts the page has run shows that none of them even
    // caused the menu to be sent again.
    const auto sent = mainView().evaluated.size();
    for (const char* body : {R"({"action":"menuItem","title":"Show Window"})",
                             R"({"action":"menuItem","title":""})",
                             R"({"action":"menuItem","title":7})", R"({"action":"menuItem"})"})
        postBoard(body);
    EXPECT_EQ(mainView().evaluated.size(), sent) << "what is not a board menu item does nothing";

    postBoard(R"({"action":"menuItem","title":"Shortcut…"})");
    EXPECT_TRUE(dialogView()) << "the shortcut dialog opens";
    postBoard(R"({"action":"menuItem","title":"Quit"})");
    EXPECT_TRUE(fp.application.terminated);
}

// One row for a start with --hidden: what the desktop offers for bringing the window back, and
// whether the window must be shown regardless.
struct HiddenStart {
    const char* name;
    bool trayHost;
    std::optional<State> answer;  // nothing: the desktop has not answered yet
    bool shown;
};

class HiddenStartTest : public BoardMenuTest, public ::testing::WithParamInterface<HiddenStart> {};

TEST_P(HiddenStartTest, ShowsTheWindowOnlyWhenNothingCouldBringItBack) {
    const auto& c = GetParam();
    fp.statusBar.hostPresent = c.trayHost;
    // Cleared first, so that a row without an answer really leaves the question open instead of
    // using one the fake already had.
    fp.keyMonitors.answer.reset();
    if (c.answer) fp.keyMonitors.answer = platform::ShortcutStatus{*c.answer, "why"};
    app->applicationDidFinishLaunching(/*hidden=*/true);
    postBoard(R"({"action":"focusAt","linkId":"","groupId":""})");
    // Counts notices with exactly this title; each comparison adds 0 or 1. A count, unlike a mere
    // search, also catches the notice being given twice.
    const auto unreachable = [&] {
        int count = 0;
        for (const auto& title : noticeTitles())
            count += title == "No tray and no shortcut: the window is shown so Vantarel can be reached";
        return count;
    };
    EXPECT_EQ(mainWindow().visible, c.shown);
    EXPECT_EQ(unreachable(), c.shown ? 1 : 0);

    if (c.shown) {
        // A second start, or --show, leaves it shown and says nothing again.
        app->hideWindow();
        app->showWindow();
        // A further refusal and another settling must not repeat the notice, so the count stays at
        // 1.
        fp.keyMonitors.tell({State::Taken, "again"});
        app->hiddenStartSettled();
        EXPECT_TRUE(mainWindow().visible);
        EXPECT_EQ(unreachable(), 1);
    }
}

// A tray is enough by itself, even with the chord taken. Without one, only an Active shortcut or
// an answer still to come keeps the window hidden; Taken and Unavailable both show it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HiddenStartTest,
    ::testing::Values(HiddenStart{"TrayAndNoShortcut", true, State::Taken, false},
                      HiddenStart{"ShortcutAndNoTray", false, State::Active, false},
                      HiddenStart{"ChordTakenAndNoTray", false, State::Taken, true},
                      HiddenStart{"NoShortcutsHereAndNoTray", false, State::Unavailable, true},
                      HiddenStart{"StillAskingAndNoTray", false, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Carries the StillAskingAndNoTray row further: the start is left undecided, and the late refusal
// then decides it.
TEST_F(BoardMenuTest, AShortcutRefusedLaterShowsAHiddenWindowWithNoTray) {
    fp.statusBar.hostPresent = false;
    fp.keyMonitors.answer.reset();
    app->applicationDidFinishLaunching(/*hidden=*/true);
    EXPECT_FALSE(mainWindow().visible) << "while the desktop has not answered";
    // The answer has to arrive before the settling step, which otherwise would still find the
    // question open and leave the window hidden.
    fp.keyMonitors.tell({State::Unavailable, "none here"});
    app->hiddenStartSettled();
    EXPECT_TRUE(mainWindow().visible);
}

}  // namespace
}  // namespace vantarel::testing
