// The user's global shortcut: asked of the desktop, told when it cannot work,
// changed in its dialog.
#include "settings/chord.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

using platform::Chord;
using platform::KeyEvent;
using platform::ShortcutStatus;
using State = platform::ShortcutStatus::State;

// The key is held as a key code, "KeyK", whereas the preference and the dialog write it as the
// letter K.
const Chord kCtrlAltK{platform::kModifierControl | platform::kModifierOption, "KeyK"};

// The tests set stored preferences and the fake desktop's answer before launchWith, because the
// launch reads the chord and asks for it. Later changes arrive through keyMonitors.tell, the
// dialog or the board.
class ShortcutTest : public AppTest {
protected:
    void SetUp() override {
        // The template is cut down to one element around the JSON, so that dialogValues can take
        // the values out without parsing a real page.
        installTemplate("shortcut-dialog.html", "<shortcut>{{SHORTCUT_JSON}}</shortcut>");
    }
    // What the dialog page was filled with.
    nlohmann::json dialogValues() {
        // Reads the first page loaded, so a test must have checked that dialogView() is there
        // before calling this.
        const std::string& page = dialogView()->loaded.at(0);
        // Takes what lies between the first '>' and the last '<'. For "<shortcut>{}</shortcut>"
        // start is 10 and the last '<' is at 12, so two characters are parsed. Searching from the
        // end keeps a '<' inside a value from cutting the JSON short.
        const auto start = page.find('>') + 1;
        return nlohmann::json::parse(page.substr(start, page.rfind('<') - start));
    }
    // Gives null for no live grab and also for several, so ASSERT_TRUE(liveGrab()) checks that
    // exactly one is held. A grab left behind when the chord changes would fail it.
    std::shared_ptr<fake::FakeKeyMonitors::Grab> liveGrab() {
        auto live = fp.keyMonitors.liveGrabs();
        return live.size() == 1 ? live[0] : nullptr;
    }
    // The item is made at launch, so this can be called only after launchWith.
    std::string toolTip() { return fp.statusBar.item->toolTipDescription; }
    std::vector<nlohmann::json> noticesWithId(const std::string& id) {
        std::vector<nlohmann::json> found;
        for (const auto& notice : boardNotices())
            if (notice.value("id", "") == id) found.push_back(notice);
        return found;
    }
};

TEST_F(ShortcutTest, TheStoredChordIsAskedForAndTheLocalMonitorFollowsIt) {
    fp.preferences.values["shortcut"] = std::string("ctrl+alt+k");
    launchWith(sampleLibrary());
    ASSERT_TRUE(liveGrab());
    EXPECT_EQ(liveGrab()->chord, kCtrlAltK);
    EXPECT_EQ(toolTip(), "Ctrl+Alt+K shows or hides the window");
    EXPECT_EQ(fp.statusBar.item->toolTipTitle, "Vantarel");

    auto& local = fp.keyMonitors.local.at(0);
    // A false result means the key event is not consumed and goes on to the page. The old default
    // must be released here too, or the page could not use those keys.
    EXPECT_FALSE(local({"KeyL", platform::kModifierCommand | platform::kModifierShift, false}))
        << "the default chord is the page's now";
    EXPECT_TRUE(local({"KeyK", kCtrlAltK.modifiers, false}));
    // The press is consumed at once but the toggle waits in the main queue; before the drain the
    // window would still be visible.
    fp.mainQueue.drain();
    EXPECT_FALSE(mainWindow().visible);
}

// Text that does not parse as a chord must not leave the user without a shortcut, so the default
// is asked for and the notice offers the dialog.
TEST_F(ShortcutTest, AnUnusableStoredChordIsToldAndTheDefaultUsed) {
    fp.preferences.values["shortcut"] = std::string("Shift+<b>K</b>");
    launchWith(sampleLibrary());
    ASSERT_TRUE(liveGrab());
    EXPECT_EQ(liveGrab()->chord, kDefaultShortcut);
    const auto notices = noticesWithId("shortcut-setting");
    ASSERT_EQ(notices.size(), 1u);
    // The title carries the stored text unchanged, markup characters included, so the user can
    // recognise what was in the setting.
    EXPECT_NE(notices[0]["title"].get<std::string>().find("Shift+<b>K</b>"), std::string::npos);
    EXPECT_EQ(notices[0]["action"]["message"]["action"], "changeShortcut");
}

TEST_F(ShortcutTest, ATakenChordIsToldUntilAnotherIsChosenInTheDialog) {
    // Set before the launch, since this is the answer its request for the chord receives.
    fp.keyMonitors.answer = ShortcutStatus{State::Taken, "Another program already uses it."};
    launchWith(sampleLibrary());
    auto notices = noticesWithId("shortcut");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]["kind"], "error");
    EXPECT_NE(notices[0]["title"].get<std::string>().find("Super+Shift+L"), std::string::npos);
    EXPECT_EQ(notices[0]["persistent"], true) << "the user must act on it";
    EXPECT_EQ(toolTip(), "The shortcut Super+Shift+L is not available");

    // The notice's button opens the dialog, which records with the grab given back.
    postBoard(notices[0]["action"]["message"].dump());
    ASSERT_TRUE(dialogView());
    EXPECT_EQ(dialogValues()["current"], "Super+Shift+L");
    EXPECT_EQ(dialogValues()["default"], "Super+Shift+L");
    EXPECT_EQ(dialogValues()["problem"], "Another program already uses it.");
    // While the dialog is open no grab may be held and the local monitor must let the chord pass.
    // Otherwise pressing the present shortcut would toggle the window instead of being recorded.
    EXPECT_FALSE(liveGrab());
    EXPECT_FALSE(fp.keyMonitors.local.at(0)(
        {"KeyL", platform::kModifierCommand | platform::kModifierShift, false}))
        << "the recorder sees the keys";

    // Saving asks the desktop again, so the new answer has to be in place before the message is
    // posted.
    fp.keyMonitors.answer = ShortcutStatus{State::Active};
    postDialog(R"({"action":"saveShortcut","shortcut":"Ctrl+Alt+K"})");
    EXPECT_FALSE(dialogView());
    EXPECT_EQ(std::get<std::string>(fp.preferences.values["shortcut"]), "Ctrl+Alt+K");
    ASSERT_TRUE(liveGrab());
    EXPECT_EQ(liveGrab()->chord, kCtrlAltK);
    EXPECT_EQ(app->shortcut(), kCtrlAltK);
    // The error was persistent, so it stays on the board until the page is told to hide it by its
    // id.
    const auto withdrawn = pageCalls(mainView(), "hideNotice");
    EXPECT_NE(std::find(withdrawn.begin(), withdrawn.end(), "shortcut"), withdrawn.end());
    EXPECT_EQ(toolTip(), "Ctrl+Alt+K shows or hides the window");
}

TEST_F(ShortcutTest, TheDialogKeepsTheChordOnCancelOrAnUnusableOne) {
    launchWith(sampleLibrary());
    const auto& items = app->buildStatusMenu();
    for (const auto& item : items)
        if (item.title == "Shortcut…") item.action();
    // Also fails if the menu has no item with that title, since the loop would then have run
    // nothing.
    ASSERT_TRUE(dialogView());
    EXPECT_EQ(dialogValues()["problem"], "");
    EXPECT_TRUE(mainWindow().visible) << "the dialog is a sheet of the board";

    // The message is checked again on arrival, whatever the page allowed: the dialog stays open
    // and no preference is written.
    postDialog(R"({"action":"saveShortcut","shortcut":"Shift+K"})");
    EXPECT_TRUE(dialogView()) << "nothing the page should have offered is saved";
    EXPECT_EQ(fp.preferences.values.count("shortcut"), 0u);

    postDialog(R"({"action":"cancel"})");
    EXPECT_FALSE(dialogView());
    ASSERT_TRUE(liveGrab());
    EXPECT_EQ(liveGrab()->chord, kDefaultShortcut);
    // Counts requests, not live grabs: one at launch and one after cancelling, because opening the
    // dialog gave the first grab back.
    EXPECT_EQ(fp.keyMonitors.global.size(), 2u) << "asked for again after the dialog";
}

TEST_F(ShortcutTest, AChordThatCannotBeStoredIsToldAndStillUsed) {
    launchWith(sampleLibrary());
    app->showShortcutDialog();
    // Turned on after the launch and just before saving, so the write of the new chord is the one
    // that fails. The chord then holds for this run although it was not stored.
    fp.preferences.failWrites = true;
    postDialog(R"({"action":"saveShortcut","shortcut":"F9"})");
    EXPECT_FALSE(dialogView());
    ASSERT_TRUE(liveGrab());
    EXPECT_EQ(liveGrab()->chord, (Chord{0, "F9"}));
    const auto notices = noticesWithId("shortcut-setting");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]["title"], "The shortcut could not be saved");
}

TEST_F(ShortcutTest, ADesktopWithoutShortcutsSaysWhatToDoInstead) {
    // No value means the desktop has not answered yet. That is a waiting state, told in the
    // tooltip alone and not as a notice.
    fp.keyMonitors.answer = std::nullopt;
    launchWith(sampleLibrary());
    EXPECT_EQ(toolTip(), "Asking the desktop for Super+Shift+L");
    EXPECT_TRUE(noticesWithId("shortcut").empty());
    fp.keyMonitors.tell({State::Unavailable, "This desktop lets no program have a shortcut."});
    const auto notices = noticesWithId("shortcut");
    ASSERT_EQ(notices.size(), 1u);
    // A desktop without the service is information, while a taken chord is an error.
    EXPECT_EQ(notices[0]["kind"], "info");
    EXPECT_NE(notices[0]["detail"].get<std::string>().find("vantarel --toggle"), std::string::npos);
    EXPECT_EQ(toolTip(), "No global shortcut on this desktop");

    // The desktop's shortcut service came back, with keys the user chose there.
    fp.keyMonitors.tell({State::Active, "", "Ctrl+Alt+Space"});
    // The third value of the status is the trigger the desktop reports. It wins over the chord
    // that was asked for, which is still Super+Shift+L here.
    EXPECT_EQ(toolTip(), "Ctrl+Alt+Space shows or hides the window");
    EXPECT_EQ(pageCalls(mainView(), "hideNotice").size(), 1u);
}

TEST_F(ShortcutTest, APressFromTheDesktopBringsItsFocusPermission) {
    launchWith(sampleLibrary());
    // The launch shows the window, so it is hidden first to make the next press one that shows it.
    app->toggleWindow();
    ASSERT_FALSE(mainWindow().visible);
    // The last value is the activation token the desktop hands over with the press; showing the
    // window must pass it on so that it may take the focus.
    KeyEvent press{"KeyL", platform::kModifierCommand | platform::kModifierShift, false, "token-1"};
    fp.keyMonitors.pressGlobal(press);
    fp.mainQueue.drain();
    EXPECT_TRUE(mainWindow().visible);
    EXPECT_EQ(fp.application.activationTokens, (std::vector<std::string>{"token-1"}));

    // Hiding spends no token.
    press.activationToken = "token-2";
    fp.keyMonitors.pressGlobal(press);
    fp.mainQueue.drain();
    EXPECT_FALSE(mainWindow().visible);
    // Still one entry, so the second token was not used.
    EXPECT_EQ(fp.application.activationTokens.size(), 1u);
}

// The reported text is shown as it stands, Meta and not Super, so the tooltip agrees with what the
// desktop's own settings say.
TEST_F(ShortcutTest, TheTooltipTellsTheTriggerTheDesktopReports) {
    fp.keyMonitors.answer = ShortcutStatus{State::Active, "", "Meta+Shift+L"};
    launchWith(sampleLibrary());
    EXPECT_EQ(toolTip(), "Meta+Shift+L shows or hides the window");
    fp.keyMonitors.tell({State::Active, "", "Ctrl+Alt+K"});
    EXPECT_EQ(toolTip(), "Ctrl+Alt+K shows or hides the window") << "keys changed in the desktop";
}

TEST_F(ShortcutTest, OnACompositorSetUpByAFileTheNoticeCopiesItsLine) {
    // The host must be described before the launch, because the status that leads to the notice
    // arrives during it.
    fp.platform.host.swaySocket = true;
    fp.platform.host.toggleCommand = "/opt/v/vantarel --toggle";
    fp.keyMonitors.answer = ShortcutStatus{State::Unavailable, "No portal.", "",
                                           ShortcutStatus::Cause::NoPortal};
    launchWith(sampleLibrary());
    const auto notices = noticesWithId("shortcut");
    ASSERT_EQ(notices.size(), 1u);
    const std::string line = "bindsym Mod4+Shift+l exec /opt/v/vantarel --toggle";
    EXPECT_NE(notices[0]["detail"].get<std::string>().find(line), std::string::npos);
    EXPECT_EQ(notices[0]["action"]["label"], "Copy");
    // Posts back the very message the button carries, so the test covers the way from the notice
    // to the clipboard and not just the label.
    postBoard(notices[0]["action"]["message"].dump());
    EXPECT_EQ(fp.windows.copied, std::vector<std::string>{line});
}

TEST_F(ShortcutTest, ThePortalsRefusalOffersNoOtherKeys) {
    fp.keyMonitors.answer = ShortcutStatus{State::Taken, "The desktop did not give it.", "",
                                           ShortcutStatus::Cause::PortalRefused};
    launchWith(sampleLibrary());
    const auto notices = noticesWithId("shortcut");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]["title"], "The desktop did not bind Super+Shift+L");
    // The action may be missing or null; either way the page has no button to show.
    EXPECT_FALSE(notices[0].contains("action") && notices[0]["action"].is_object());
}

TEST_F(ShortcutTest, TheDesktopsOwnDialogIsUsedWhereItHasOne) {
    launchWith(sampleLibrary());
    ASSERT_TRUE(liveGrab());
    // The grab exists only after the launch, so the fake is made configurable here, before the
    // change is requested.
    liveGrab()->configurable = true;
    postBoard(R"({"action": "changeShortcut"})");
    EXPECT_FALSE(dialogView()) << "the desktop shows its own";
    EXPECT_EQ(liveGrab()->configured, 1);
    // The desktop then could not open it: the program's own recorder instead.
    ASSERT_TRUE(liveGrab()->configureFailed);
    liveGrab()->configureFailed();
    EXPECT_TRUE(dialogView()) << "Shortcut\u2026 did nothing when the desktop's dialog failed";
}

TEST_F(ShortcutTest, KeysChosenInTheDialogAreToldAsTheUsersChoice) {
    launchWith(sampleLibrary());
    ASSERT_TRUE(liveGrab());
    EXPECT_FALSE(liveGrab()->userChanged) << "a start keeps what the desktop kept";
    postBoard(R"({"action": "changeShortcut"})");
    ASSERT_TRUE(dialogView());
    postDialog(R"({"action":"saveShortcut","shortcut":"Ctrl+Alt+K"})");
    // Looked up again because the dialog gave back the earlier grab and saving made a new one. The
    // flag separates a user's new choice from a start, where keys already set in the desktop
    // should stay.
    ASSERT_TRUE(liveGrab());
    EXPECT_EQ(liveGrab()->chord, kCtrlAltK);
    EXPECT_TRUE(liveGrab()->userChanged);
}

}  // namespace
}  // namespace vantarel::testing
