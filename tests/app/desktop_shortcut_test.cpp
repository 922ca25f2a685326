// The toggle in the desktop's own settings, as the controller offers, adds,
// keeps and removes it.
#include "platform/fake/fake_desktop_keybindings.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

using platform::CustomKeybinding;
using platform::KeybindingDesktop;
using platform::ShortcutStatus;
using State = ShortcutStatus::State;
using Cause = ShortcutStatus::Cause;

// The cause counts as well as the state: this one leads to the offer, while ChordTaken, in the
// table of NoOfferWhereItCannotHelpOrCannotBeWritten, does not.
const ShortcutStatus kNoPortal{State::Unavailable, "No portal.", "", Cause::NoPortal};
// The default chord in another order and letter case, so a clash is noticed only if accelerators
// are compared by meaning and not as text.
const CustomKeybinding kUsersOwn{"/custom/custom0/", "Editor", "gedit", {"<Shift><Super>L"}};

class DesktopShortcutTest : public AppTest {
protected:
    // Sets up the one situation in which the offer is made: GNOME, its settings installed, and no
    // portal for global shortcuts. Nothing is launched here, because tests first fill the store or
    // the preferences that the start will read.
    void SetUp() override {
        // The page is cut down to the JSON it is given, so a test can search the loaded text for
        // what the dialog was told.
        installTemplate("shortcut-dialog.html", "<shortcut>{{SHORTCUT_JSON}}</shortcut>");
        fp.platform.host.currentDesktop = "ubuntu:GNOME";
        fp.platform.host.toggleCommand = "/opt/v/vantarel --toggle";
        fp.platform.desktopKeybindings = &keybindings;
        keybindings.installed = {KeybindingDesktop::Gnome};
        fp.keyMonitors.answer = kNoPortal;
    }
    std::vector<nlohmann::json> notices(const std::string& id) {
        std::vector<nlohmann::json> found;
        for (const auto& notice : boardNotices())
            if (notice.value("id", "") == id) found.push_back(notice);
        return found;
    }
    nlohmann::json lastNotice(const std::string& id) {
        auto found = notices(id);
        // Null when there was no such notice; contains("action") is then false, so a missing offer
        // fails the check instead of being indexed.
        return found.empty() ? nlohmann::json() : found.back();
    }
    std::vector<CustomKeybinding> custom() { return keybindings.custom(KeybindingDesktop::Gnome); }
    fake::FakeDesktopKeybindings keybindings;
};

TEST_F(DesktopShortcutTest, ConsentWritesOneBindingAndLaterClicksAddNone) {
    launchWith(sampleLibrary());
    const auto offer = lastNotice("shortcut");
    ASSERT_TRUE(offer.contains("action"));
    EXPECT_EQ(offer["action"]["label"], "Add Super+Shift+L to the desktop's keyboard shortcuts");
    EXPECT_TRUE(keybindings.calls.empty()) << "nothing is written before the user asks";

    // Posts the very message the notice carries, as a click on its button would, so the offer and
    // its handler are tested together.
    postBoard(offer["action"]["message"].dump());
    ASSERT_EQ(custom().size(), 1u);
    EXPECT_EQ(custom()[0].command, "/opt/v/vantarel --toggle");
    EXPECT_EQ(custom()[0].bindings, std::vector<std::string>{"<Super><Shift>l"});
    EXPECT_EQ(lastNotice("desktop-shortcut")["title"],
              "Added to GNOME Settings → Keyboard → Custom Shortcuts");
    EXPECT_EQ(fp.statusBar.item->toolTipDescription, "Super+Shift+L shows or hides the window");

    // The old notice can still be clicked. The entry found now has both the chord and the command
    // wanted, so the second click writes nothing and the call count stays at 1.
    postBoard(offer["action"]["message"].dump());
    EXPECT_EQ(custom().size(), 1u);
    EXPECT_EQ(keybindings.calls.size(), 1u) << "ours already runs on the chord";
}

TEST_F(DesktopShortcutTest, AStartWithOursInPlaceOffersNothingAndWritesNothing) {
    // Command and keys both equal what the program would write itself, which is what makes the
    // offer needless.
    keybindings.stores[KeybindingDesktop::Gnome].custom = {
        {"/custom/vantarel/", "Show or hide Vantarel", "/opt/v/vantarel --toggle",
         {"<Super><Shift>l"}}};
    // Hidden with no tray: the desktop's shortcut can bring it back, so it stays hidden.
    fp.statusBar.hostPresent = false;
    app->applicationDidFinishLaunching(/*hidden=*/true);
    app->boardPageReady();
    EXPECT_TRUE(notices("shortcut").empty());
    EXPECT_TRUE(keybindings.calls.empty());
    EXPECT_FALSE(mainWindow().visible);
}

// The keys are right but the command differs from the host's toggleCommand, so pressing them would
// run /gone/vantarel. Having the chord is therefore not enough to drop the offer, and the rewrite
// must keep the id or a second entry would appear.
TEST_F(DesktopShortcutTest, OursByAnOldPathIsOfferedAgainAndRewrittenInPlace) {
    keybindings.stores[KeybindingDesktop::Gnome].custom = {
        {"/custom/vantarel/", "Show or hide Vantarel", "/gone/vantarel --toggle",
         {"<Super><Shift>l"}}};
    launchWith(sampleLibrary());
    EXPECT_EQ(lastNotice("shortcut")["action"]["message"]["action"], "addDesktopShortcut");
    postBoard(R"({"action":"addDesktopShortcut"})");
    ASSERT_EQ(custom().size(), 1u);
    EXPECT_EQ(custom()[0].id, "/custom/vantarel/");
    EXPECT_EQ(custom()[0].command, "/opt/v/vantarel --toggle");
}

TEST_F(DesktopShortcutTest, AUsersBindingOnTheChordIsNeverOverwritten) {
    keybindings.stores[KeybindingDesktop::Gnome].custom = {kUsersOwn};
    launchWith(sampleLibrary());
    // Asked for directly, so the refusal has to come from the handler and does not depend on
    // whether an offer was shown.
    postBoard(R"({"action":"addDesktopShortcut"})");
    EXPECT_EQ(custom(), std::vector<CustomKeybinding>{kUsersOwn});
    EXPECT_TRUE(keybindings.calls.empty());
    const auto told = lastNotice("desktop-shortcut");
    EXPECT_EQ(told["title"], "Super+Shift+L is already bound on this desktop");
    EXPECT_NE(told["detail"].get<std::string>().find("“Editor”"), std::string::npos);
    // The way out offered is to choose other keys, not to replace the user's binding.
    EXPECT_EQ(told["action"]["message"]["action"], "changeShortcut");
}

TEST_F(DesktopShortcutTest, RemovalTakesOursOnlyAndTheOfferComesBack) {
    keybindings.stores[KeybindingDesktop::Gnome].custom = {kUsersOwn};
    // Another chord than the default, which the user's own entry holds; with the default the add
    // below would be refused and there would be nothing to remove.
    fp.preferences.values["shortcut"] = std::string("Ctrl+Alt+K");
    launchWith(sampleLibrary());
    postBoard(R"({"action":"addDesktopShortcut"})");
    ASSERT_EQ(custom().size(), 2u);

    app->showShortcutDialog();
    ASSERT_TRUE(dialogView());
    // A reference into the dialog's view, so it is read before the removal below closes the
    // dialog.
    const std::string& page = dialogView()->loaded.back();
    EXPECT_NE(page.find("GNOME Settings → Keyboard → Custom Shortcuts"), std::string::npos);
    // The launch has already made an offer, so only a higher count proves that a new one followed
    // the removal.
    const std::size_t offersBefore = notices("shortcut").size();
    postDialog(R"({"action":"removeDesktopShortcut"})");
    EXPECT_EQ(custom(), std::vector<CustomKeybinding>{kUsersOwn});
    EXPECT_EQ(lastNotice("desktop-shortcut")["title"],
              "Removed from GNOME Settings → Keyboard → Custom Shortcuts");
    EXPECT_FALSE(dialogView()) << "the dialog closed";
    ASSERT_GT(notices("shortcut").size(), offersBefore);
    EXPECT_EQ(lastNotice("shortcut")["action"]["message"]["action"], "addDesktopShortcut");
}

// Saving a chord while ours is in the desktop's settings rebinds that entry. Without this the old
// keys would go on working there and the new ones would do nothing.
TEST_F(DesktopShortcutTest, KeysChosenLaterMoveOursAlong) {
    launchWith(sampleLibrary());
    postBoard(R"({"action":"addDesktopShortcut"})");
    app->showShortcutDialog();
    postDialog(R"({"action":"saveShortcut","shortcut":"Ctrl+Alt+Enter"})");
    ASSERT_EQ(custom().size(), 1u);
    EXPECT_EQ(custom()[0].bindings, std::vector<std::string>{"<Control><Alt>Return"});
    EXPECT_EQ(fp.statusBar.item->toolTipDescription, "Ctrl+Alt+Enter shows or hides the window");
}

// Each row spoils one condition of the offer: the desktop, its installed settings, the cause of
// the failure, or the need for a shortcut at all.
TEST_F(DesktopShortcutTest, NoOfferWhereItCannotHelpOrCannotBeWritten) {
    struct Case {
        const char* what;
        std::string desktop;
        bool installed;
        ShortcutStatus status;
    } cases[] = {
        {"another desktop", "XFCE", true, kNoPortal},
        {"its settings not installed", "GNOME", false, kNoPortal},
        {"keys another program holds", "GNOME", true,
         {State::Taken, "Held.", "", Cause::ChordTaken}},
        {"a working shortcut", "GNOME", true, {State::Active}},
    };
    for (const auto& c : cases) {
        fake::FakePlatform platform;
        // Declared before the controller and so destroyed after it, since the platform holds only
        // a plain pointer to this store.
        fake::FakeDesktopKeybindings store;
        if (c.installed) store.installed = {KeybindingDesktop::Gnome};
        platform.platform.host.currentDesktop = c.desktop;
        platform.platform.desktopKeybindings = &store;
        platform.keyMonitors.answer = c.status;
        platform.resources.paths = fp.resources.paths;
        auto other = std::make_shared<AppDelegate>(platform.platform);
        other->applicationDidFinishLaunching();
        other->boardPageReady();
        for (const auto& notice :
             pageCalls(dynamic_cast<fake::FakeWebView&>(*other->webView), "showNotice"))
            EXPECT_NE(notice.value("action", nlohmann::json::object())
                          .value("message", nlohmann::json::object())
                          .value("action", ""),
                      "addDesktopShortcut")
                << c.what;
    }
}

TEST_F(DesktopShortcutTest, FailuresAreToldAndNothingIsTakenForWritten) {
    // The first half lets the write be tried and fail. The tooltip must then still say there is no
    // shortcut, as it may change only after a write that worked.
    keybindings.failWith = "The settings could not be written.";
    launchWith(sampleLibrary());
    postBoard(R"({"action":"addDesktopShortcut"})");
    EXPECT_TRUE(custom().empty());
    const auto told = lastNotice("desktop-shortcut");
    EXPECT_EQ(told["kind"], "error");
    EXPECT_EQ(told["detail"], "The settings could not be written.");
    EXPECT_EQ(fp.statusBar.item->toolTipDescription, "No global shortcut on this desktop");

    // Now writing would work but reading does not. Who holds the keys cannot be known, so no write
    // is tried; the one recorded call is the failed attempt from before.
    keybindings.failWith.clear();
    keybindings.unreadable = true;
    postBoard(R"({"action":"addDesktopShortcut"})");
    EXPECT_TRUE(keybindings.calls.size() == 1u) << "unreadable settings are not written";
    EXPECT_EQ(lastNotice("desktop-shortcut")["title"],
              "The desktop’s keyboard settings cannot be changed");
}

}  // namespace
}  // namespace vantarel
