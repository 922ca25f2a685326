// The global shortcut through the desktop portal, against the stand-in portal
// on the test's private session bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fake_portal.h"
#include "main_loop.h"
#include "platform/gtk/shell/portal_shortcut.h"
#include "settings/chord.h"

namespace {

using vantarel::platform::KeyEvent;
using vantarel::platform::ShortcutStatus;
using State = ShortcutStatus::State;
namespace mod = vantarel::platform;

// Binds the default shortcut through the portal code and checks the D-Bus calls it makes, the
// statuses it reports and the presses it delivers. A typical test sets up the fake portal, starts
// it, calls bind() and waits with reaches(), while the callbacks append to events_ and statuses_.
// The client has a D-Bus connection of its own, so it can be closed and replaced to play a new
// start of the program. Answers and signals are taken in while the main loop is pumped. The token
// must go before the connection, because dropping it sends Close calls.
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
// Compared whole, unlike the reasons for the waiting and unavailable states, which need only be
// non-empty.
constexpr const char* kTakenReason = "The desktop did not give Vantarel the shortcut Super+Shift+L.";

// Opens a separate connection at each call instead of sharing the process's one, so each has its
// own unique name and can be closed without ending the program. The caller owns the reference.
// Errors are not reported: the result is null on failure.
GDBusConnection* newConnection() {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    return connection;
}

// ":1.42" as the portal writes it in handles: "1_42".
std::string escapedName(GDBusConnection* connection) {
    // The + 1 skips the leading colon.
    std::string name = g_dbus_connection_get_unique_name(connection) + 1;
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
}

class PortalShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        client_ = newConnection();
        ASSERT_NE(client_, nullptr);
    }
    void TearDown() override {
        // First, while the connection the Close calls travel on is still open.
        token_.reset();
        pumpFor(50);  // lets the Close calls go out
        // The result is not checked, as a test may have stopped the portal already.
        portal_->stop();
        g_dbus_connection_close_sync(client_, nullptr, nullptr);
        g_object_unref(client_);
    }

    void bind() {
        // Tests that bind twice reset token_ first: this assignment would release the old token
        // only after the new one had been made.
        token_ = vantarel::gtkshell::bindPortalShortcut(
            client_, vantarel::kDefaultShortcut, userChanged_,
            [this](const KeyEvent& event) {
                // Recorded before the drop, which comes last because it may destroy this very
                // callback.
                events_.push_back(event);
                if (dropOnPress_) token_.reset();
            },
            [this](const ShortcutStatus& status) { statuses_.push_back(status); });
    }

    // Looks at the newest status only and holds at once if that already matches. Tests therefore
    // clear statuses_ before they bind again, or wait for another state in between.
    bool reaches(State state) {
        return pumpUntil([&] { return !statuses_.empty() && statuses_.back().state == state; });
    }

    // Waits until the client has seen whatever the portal emitted: a round
    // trip through the portal's connection after the emission.
    void settle() { pumpFor(100); }

    // The path of the newest session, or an empty string when none was ever created.
    std::string sessionPath() const {
        const auto& sessions = portal_->sessions();
        return sessions.empty() ? std::string() : sessions.back().path;
    }

    std::unique_ptr<FakePortal> portal_ = std::make_unique<FakePortal>();
    GDBusConnection* client_ = nullptr;
    // TearDown resets it explicitly: the vectors its callbacks write to are declared later and
    // would be destroyed before it.
    std::unique_ptr<mod::MonitorToken> token_;
    std::vector<KeyEvent> events_;
    std::vector<ShortcutStatus> statuses_;
    // Makes the press handler drop the token from inside its own call.
    bool dropOnPress_ = false;
    // Passed on by bind(). When true, the shortcut is bound again even if the desktop kept a
    // binding.
    bool userChanged_ = false;
};

TEST_F(PortalShortcutTest, CreatesASessionAndBindsTheShortcutWithItsDescriptionAndTrigger) {
    ASSERT_TRUE(portal_->start());
    bind();
    ASSERT_FALSE(statuses_.empty()) << "told before the call returns";
    EXPECT_EQ(statuses_[0].state, State::Waiting);
    ASSERT_TRUE(reaches(State::Active));
    // The trigger comes back in the portal's own wording, not in the LOGO+SHIFT+l form that was
    // asked for.
    EXPECT_EQ(statuses_.back().trigger, "Logo+Shift+L");

    ASSERT_EQ(portal_->sessions().size(), 1u);
    const auto& session = portal_->sessions()[0];
    EXPECT_EQ(session.owner, g_dbus_connection_get_unique_name(client_));
    // rfind with position 0 tests for a prefix. For a client named :1.42 the path must begin with
    // /org/freedesktop/portal/desktop/session/1_42/.
    EXPECT_EQ(session.path.rfind(std::string(kPath) + "/session/" + escapedName(client_) + "/", 0),
              0u)
        << session.path;
    ASSERT_EQ(portal_->binds().size(), 1u);
    const auto& bound = portal_->binds()[0];
    EXPECT_EQ(bound.session, session.path);
    EXPECT_EQ(bound.parentWindow, "");
    ASSERT_EQ(bound.shortcuts.size(), 1u);
    EXPECT_EQ(bound.shortcuts[0].id, "toggle-window");
    EXPECT_EQ(bound.shortcuts[0].description, "Show or hide Vantarel");
    EXPECT_EQ(bound.shortcuts[0].preferredTrigger, "LOGO+SHIFT+l");
}

TEST_F(PortalShortcutTest, APortalThatBindsFromCreateSessionIsAskedNothingMore) {
    // This portal takes the shortcuts along with CreateSession, which is why they are looked for
    // in session.offered below.
    portal_->firstForm = true;
    ASSERT_TRUE(portal_->start());
    bind();
    ASSERT_TRUE(reaches(State::Active));
    EXPECT_EQ(statuses_.back().trigger, "Logo+Shift+L");
    EXPECT_TRUE(portal_->binds().empty()) << "BindShortcuts would open the desktop's settings";
    EXPECT_EQ(portal_->listCalls(), 0);
    ASSERT_EQ(portal_->sessions().size(), 1u);
    const auto& session = portal_->sessions()[0];
    // The app id with underscores for its dots: the token becomes part of an object path, where
    // dots are not allowed.
    EXPECT_EQ(session.token, "org_vantarel_Vantarel");
    ASSERT_EQ(session.offered.size(), 1u);
    EXPECT_EQ(session.offered[0].id, "toggle-window");
    EXPECT_EQ(session.offered[0].description, "Show or hide Vantarel");
    EXPECT_EQ(session.offered[0].preferredTrigger, "LOGO+SHIFT+l");
    ASSERT_EQ(portal_->activate("toggle-window", "t"), 1);
    EXPECT_TRUE(pumpUntil([&] { return events_.size() == 1; }));
}

// A desktop that keeps bindings by session token (KDE's) finds ours at the
// next start: bound once, never again unless the user picks new keys.
TEST_F(PortalShortcutTest, WhatTheDesktopKeptIsReusedAtTheNextStart) {
    portal_->keepsBindings = true;
    ASSERT_TRUE(portal_->start());
    bind();
    ASSERT_TRUE(reaches(State::Active));
    ASSERT_EQ(portal_->binds().size(), 1u) << "the first start binds";

    // A new start: a new connection under the same token.
    token_.reset();
    // Lets the Close of the dropped session go out before its connection is closed.
    pumpFor(50);
    g_dbus_connection_close_sync(client_, nullptr, nullptr);
    g_object_unref(client_);
    // The new connection has another unique name, so the session token is the only thing the two
    // starts share.
    client_ = newConnection();
    statuses_.clear();
    bind();
    ASSERT_TRUE(reaches(State::Active));
    // The count runs over both starts, so 1 means that the second start bound nothing.
    EXPECT_EQ(portal_->binds().size(), 1u) << "the kept binding was bound again";
    ASSERT_EQ(portal_->sessions().size(), 2u);
    EXPECT_EQ(portal_->sessions()[1].token, portal_->sessions()[0].token);
    ASSERT_EQ(portal_->activate("toggle-window", "kept"), 1);
    ASSERT_TRUE(pumpUntil([&] { return events_.size() == 1; }));

    token_.reset();
    userChanged_ = true;
    statuses_.clear();
    bind();
    ASSERT_TRUE(reaches(State::Active));
    EXPECT_EQ(portal_->binds().size(), 2u) << "keys the user chose are told to the desktop";
}

TEST_F(PortalShortcutTest, TheAppIdIsRegisteredBeforeTheSessionWhereTheRegistryIs) {
    portal_->registry = true;
    ASSERT_TRUE(portal_->start());
    bind();
    ASSERT_TRUE(reaches(State::Active));
    EXPECT_EQ(portal_->registered(), std::vector<std::string>{"org.vantarel.Vantarel"});
    const auto& calls = portal_->calls();
    // Guards the two indexed reads below. Their order is the point: the id has to be known before
    // a session is made in its name.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "Registry.Register");
    EXPECT_EQ(calls[1], "GlobalShortcuts.CreateSession");

    // New keys on the same connection: a portal refuses a second Register.
    token_.reset();
    userChanged_ = true;
    statuses_.clear();
    bind();
    ASSERT_TRUE(reaches(State::Active));
    // Still one, although bind() ran twice on client_.
    EXPECT_EQ(portal_->registered().size(), 1u);
}

TEST_F(PortalShortcutTest, VersionTwoOpensTheDesktopsDialogAndTellsTheNewTrigger) {
    ASSERT_TRUE(portal_->start());
    bind();
    ASSERT_TRUE(reaches(State::Active));
    EXPECT_FALSE(token_->configureInDesktop({})) << "version 1 has no dialog";
    token_.reset();
    // The first portal is stopped before it is replaced, so that the second can take its place on
    // the bus.
    portal_->stop();

    portal_ = std::make_unique<FakePortal>();
    portal_->version = 2;
    portal_->configuredTrigger = "Ctrl+Alt+K";
    ASSERT_TRUE(portal_->start());
    statuses_.clear();
    bind();
    ASSERT_TRUE(reaches(State::Active));
    ASSERT_TRUE(token_->configureInDesktop({}));
    // The new keys arrive as one more status on the same token. The bind count below stays at 1,
    // so changing keys in the dialog is no new bind.
    ASSERT_TRUE(pumpUntil([&] { return statuses_.back().trigger == "Ctrl+Alt+K"; }));
    const auto& calls = portal_->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "GlobalShortcuts.ConfigureShortcuts"),
              calls.end());
    EXPECT_EQ(portal_->binds().size(), 1u);
}

TEST_F(PortalShortcutTest, ARefusedSessionIsThePortalsRefusal) {
    // The same code as "ended otherwise" in the bind test. A failed CreateSession must end there,
    // with no bind after it.
    portal_->createResponse = 2;
    ASSERT_TRUE(portal_->start());
    bind();
    ASSERT_TRUE(reaches(State::Taken));
    EXPECT_EQ(statuses_.back().cause, ShortcutStatus::Cause::PortalRefused);
    EXPECT_TRUE(portal_->binds().empty());
}

TEST_F(PortalShortcutTest, EachActivationOfOurShortcutIsOnePressWithItsToken) {
    ASSERT_TRUE(portal_->start());
    bind();
    ASSERT_TRUE(reaches(State::Active));
    ASSERT_EQ(portal_->activate("toggle-window", "token-1"), 1);
    ASSERT_EQ(portal_->activate("toggle-window", ""), 1);
    ASSERT_TRUE(pumpUntil([&] { return events_.size() == 2; }));
    // The Activated signal carries a session and a shortcut id but no keys, so the code and
    // modifiers reported here are those of the chord that was bound.
    for (const auto& event : events_) {
        EXPECT_EQ(event.code, "KeyL");
        EXPECT_EQ(event.modifiers, mod::kModifierCommand | mod::kModifierShift);
        EXPECT_FALSE(event.isRepeat);
    }
    EXPECT_EQ(events_[0].activationToken, "token-1");
    EXPECT_EQ(events_[1].activationToken, "");
}

TEST_F(PortalShortcutTest, ActivationsNotForOurSessionAndShortcutAreIgnored) {
    ASSERT_TRUE(portal_->start());
    bind();
    ASSERT_TRUE(reaches(State::Active));
    // Sends the right session and the right id, so its sender name is the only thing wrong.
    GDBusConnection* stranger = newConnection();
    const std::string ours = sessionPath();
    // Shaped like a real session path, but under another client's name.
    const std::string foreign = std::string(kPath) + "/session/1_999/other";
    struct Case {
        const char* what;
        GDBusConnection* from;
        std::string session;
        const char* id;
    } cases[] = {
        {"another session", portal_->connection(), foreign, "toggle-window"},
        {"another shortcut", portal_->connection(), ours, "other-action"},
        {"a sender that is not the portal", stranger, ours, "toggle-window"},
    };
    for (const auto& c : cases) {
        // With no destination the signal is broadcast, so ignoring it is up to the client. The @t
        // gives the zero the 64-bit type of the timestamp; a bare 0 would be parsed as a 32-bit
        // integer.
        g_dbus_connection_emit_signal(
            c.from, nullptr, kPath, "org.freedesktop.portal.GlobalShortcuts", "Activated",
            g_variant_new_parsed("(%o, %s, @t 0, @a{sv} {})", c.session.c_str(), c.id), nullptr);
        // There is nothing to wait for when nothing should come, so a fixed time is pumped.
        settle();
        EXPECT_TRUE(events_.empty()) << c.what;
        // Keeps one failing case from failing the next as well.
        events_.clear();
    }
    g_object_unref(stranger);
}

TEST_F(PortalShortcutTest, ARefusedBindOrOneWithoutOurShortcutIsTaken) {
    struct Case {
        const char* what;
        guint32 response;
        // The answer reports success but leaves our shortcut out of the list, so the response code
        // alone must not count as a grant.
        bool omit;
    } cases[] = {
        {"cancelled by the user", 1, false},
        {"ended otherwise", 2, false},
        {"granted without our shortcut", 0, true},
    };
    for (const auto& c : cases) {
        // A new portal for each case, so no sessions or settings carry over from the one before.
        portal_ = std::make_unique<FakePortal>();
        portal_->bindResponse = c.response;
        portal_->omitShortcuts = c.omit;
        ASSERT_TRUE(portal_->start()) << c.what;
        statuses_.clear();
        bind();
        EXPECT_TRUE(reaches(State::Taken)) << c.what;
        EXPECT_EQ(statuses_.back().reason, kTakenReason) << c.what;
        EXPECT_EQ(statuses_.back().cause, ShortcutStatus::Cause::PortalRefused) << c.what;
        token_.reset();
        portal_->stop();
    }
}

TEST_F(PortalShortcutTest, WithoutAPortalOrItsInterfaceItIsUnavailableUntilOneComes) {
    bind();
    ASSERT_TRUE(reaches(State::Unavailable)) << "no portal at all";
    EXPECT_FALSE(statuses_.back().reason.empty());
    EXPECT_EQ(statuses_.back().cause, ShortcutStatus::Cause::NoPortal);
    ASSERT_TRUE(portal_->start());
    // No second bind(): the token made while no portal was there picks this one up by itself.
    EXPECT_TRUE(reaches(State::Active)) << "a portal that starts later";

    token_.reset();
    portal_->stop();
    portal_ = std::make_unique<FakePortal>(/*globalShortcuts=*/false);
    ASSERT_TRUE(portal_->start());
    statuses_.clear();
    bind();
    ASSERT_TRUE(reaches(State::Unavailable)) << "a portal without global shortcuts";
    EXPECT_FALSE(statuses_.back().reason.empty());
    EXPECT_TRUE(portal_->sessions().empty());
}

TEST_F(PortalShortcutTest, APortalRestartBindsAnewInANewSession) {
    ASSERT_TRUE(portal_->start());
    bind();
    ASSERT_TRUE(reaches(State::Active));
    const std::string first = sessionPath();

    ASSERT_TRUE(portal_->stop());
    // A portal that vanishes after a bind leads to Waiting, while one that was never there gives
    // Unavailable.
    ASSERT_TRUE(reaches(State::Waiting));
    EXPECT_FALSE(statuses_.back().reason.empty());
    ASSERT_TRUE(portal_->start());
    ASSERT_TRUE(reaches(State::Active));
    ASSERT_EQ(portal_->sessions().size(), 2u);
    // The path is built from the client's name and the token, and neither changes when only the
    // portal restarts.
    EXPECT_EQ(sessionPath(), first) << "the session token is the same at every start";
    ASSERT_EQ(portal_->binds().size(), 2u) << "a portal that forgot the binding is told again";
    EXPECT_EQ(portal_->binds()[1].session, sessionPath());

    ASSERT_EQ(portal_->activate("toggle-window", "after-restart"), 1);
    ASSERT_TRUE(pumpUntil([&] { return events_.size() == 1; }));
    EXPECT_EQ(events_[0].activationToken, "after-restart");
}

TEST_F(PortalShortcutTest, ASessionThePortalClosesIsAskedForAgain) {
    ASSERT_TRUE(portal_->start());
    bind();
    ASSERT_TRUE(reaches(State::Active));
    ASSERT_TRUE(portal_->closeSession(sessionPath()));
    // Waited for first, because the old Active status would satisfy the next line at once.
    ASSERT_TRUE(reaches(State::Waiting));
    ASSERT_TRUE(reaches(State::Active));
    ASSERT_EQ(portal_->sessions().size(), 2u);
    EXPECT_TRUE(portal_->sessions()[1].open);
    ASSERT_EQ(portal_->activate("toggle-window", "t"), 1);
    EXPECT_TRUE(pumpUntil([&] { return events_.size() == 1; }));
}

TEST_F(PortalShortcutTest, DroppingTheTokenClosesTheSessionAndNothingIsHeardAfter) {
    ASSERT_TRUE(portal_->start());
    bind();
    ASSERT_TRUE(reaches(State::Active));
    const std::string path = sessionPath();
    // Counted before the drop, so that any status told afterwards shows up as a difference.
    const auto heard = statuses_.size();
    token_.reset();
    // Sent before the portal has read the Close.
    ASSERT_EQ(portal_->activate("toggle-window", "late"), 1);
    ASSERT_TRUE(pumpUntil([&] { return !portal_->sessions()[0].open; }))
        << "the session was not closed";
    settle();
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(statuses_.size(), heard);
}

TEST_F(PortalShortcutTest, DroppingTheTokenWhileTheBindIsAnsweredClosesTheRequest) {
    ASSERT_TRUE(portal_->start());
    portal_->holdResponses = true;
    bind();
    ASSERT_TRUE(pumpUntil([&] { return !portal_->sessions().empty(); }));
    // The session's and the list's answers, so that the bind is asked.
    ASSERT_TRUE(pumpUntil([&] {
        if (!portal_->binds().empty()) return true;
        // Each check lets the held answers go until the bind has been asked. The loop then stops
        // without releasing again, which leaves the bind itself unanswered.
        portal_->releaseResponses();
        return false;
    }));
    EXPECT_EQ(statuses_.back().state, State::Waiting);
    token_.reset();
    ASSERT_TRUE(pumpUntil([&] { return !portal_->closedRequests().empty(); }))
        << "the pending request was not closed";
    EXPECT_TRUE(pumpUntil([&] { return !portal_->sessions()[0].open; }));
    // The answer to the bind now comes too late, and must not change the status.
    portal_->releaseResponses();
    settle();
    EXPECT_EQ(statuses_.back().state, State::Waiting);
}

TEST_F(PortalShortcutTest, AHandlerMayDropTheTokenItIsCalledFrom) {
    ASSERT_TRUE(portal_->start());
    bind();
    ASSERT_TRUE(reaches(State::Active));
    dropOnPress_ = true;
    ASSERT_EQ(portal_->activate("toggle-window", "a"), 1);
    // Sent before the main loop runs again, so both activations are under way when the handler
    // drops the token at the first. The second must not be delivered.
    ASSERT_EQ(portal_->activate("toggle-window", "b"), 1);
    ASSERT_TRUE(pumpUntil([&] { return !portal_->sessions()[0].open; }));
    settle();
    EXPECT_EQ(events_.size(), 1u);
}

}  // namespace
