// The global shortcut under Xvfb, driven by xdotool through the X server.
// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "main_loop.h"
#include "platform/gtk/shell/key_codes.h"
#include "platform/gtk/shell/shell.h"
#include "settings/chord.h"

namespace {

using vantarel::platform::Chord;
using vantarel::platform::KeyEvent;
using vantarel::platform::ShortcutStatus;
namespace mod = vantarel::platform;

// Presses real keys with xdotool and checks what the X11 grab reports through two callbacks, one
// for key events and one for the status. The fixture grabs the default chord before its tests, and
// the callbacks append to vectors that the tests then read. Key events are awaited by pumping the
// main loop, and "nothing came" is judged by a marker press or a short further wait. A second X
// connection plays the other program, either to see whether a combination is free or to hold it
// first.
const unsigned kKeycodeL = vantarel::gtkshell::keycodeForCode("KeyL");

// Grabs `chord`; gives the token and what the grab reported.
std::unique_ptr<mod::MonitorToken> grab(const Chord& chord, std::vector<KeyEvent>& events,
                                        std::vector<ShortcutStatus>& statuses) {
    // The callbacks keep references to both vectors, so the vectors must outlive the returned
    // token.
    return vantarel::gtkshell::grabX11Shortcut(
        chord, [&events](const KeyEvent& event) { events.push_back(event); },
        [&statuses](const ShortcutStatus& status) { statuses.push_back(status); });
}

// Waits until xdotool has exited. A failed ASSERT leaves only this helper, so the calling test
// carries on with the failure recorded.
void xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments;
    gint status = 0;
    ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr));
    ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << command;
}

class HotkeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        token_ = grab(vantarel::kDefaultShortcut, events_, statuses_);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use token_
        // without checking it.
        ASSERT_NE(token_, nullptr);
        ASSERT_EQ(statuses_.size(), 1u) << "told before the grab returns";
        EXPECT_EQ(statuses_[0].state, ShortcutStatus::State::Active);
    }

    // Presses `keys`, then the plain shortcut as a marker: X delivers in
    // order, so once the marker has arrived anything `keys` caused has too.
    std::vector<KeyEvent> pressThenMark(const std::string& keys, std::size_t expected) {
        // Repeats the server sent before an earlier release may still sit
        // unread; take them in first so they are not counted here.
        gdk_display_sync(gdk_display_get_default());
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        events_.clear();
        xdotool("key " + keys);
        xdotool("key super+shift+l");
        // The extra one is the marker: with `expected` 0 the wait ends at the first event, with 1
        // at the second.
        EXPECT_TRUE(pumpUntil([&] { return events_.size() >= expected + 1; }))
            << "the marker never arrived after " << keys;
        pumpFor(20);  // anything unexpected would be here by now
        auto seen = events_;
        // Only the last event is taken off as the marker, so a surplus one stays in the result and
        // fails the caller's size check. The vector is empty when even the marker timed out.
        if (!seen.empty()) seen.pop_back();
        return seen;
    }

    std::vector<KeyEvent> events_;
    std::vector<ShortcutStatus> statuses_;
    // Declared last and so destroyed first, before the vectors its callbacks write to.
    std::unique_ptr<vantarel::platform::MonitorToken> token_;
};

TEST_F(HotkeyTest, SuperShiftLWithAnyExtraModifierOrLockReachesTheHandler) {
    struct Case {
        const char* keys;
        std::uint32_t modifiers;
    } cases[] = {
        {"super+shift+l", mod::kModifierCommand | mod::kModifierShift},
        {"super+shift+alt+l", mod::kModifierCommand | mod::kModifierShift | mod::kModifierOption},
        {"super+shift+ctrl+l",
         mod::kModifierCommand | mod::kModifierShift | mod::kModifierControl},
        {"super+shift+ctrl+alt+l", mod::kModifierCommand | mod::kModifierShift |
                                       mod::kModifierControl | mod::kModifierOption},
    };
    for (const char* lock : {"", "Num_Lock", "Caps_Lock"}) {
        // A lock key toggles, so the same press at the end of the round undoes this one.
        if (*lock) xdotool(std::string("key ") + lock);  // lock on
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.keys) + " with lock " + lock);
            auto seen = pressThenMark(c.keys, 1);
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].code, "KeyL");
            // Compared for equality: a lock that leaked into the modifiers would fail here.
            EXPECT_EQ(seen[0].modifiers, c.modifiers);
            EXPECT_FALSE(seen[0].isRepeat);
        }
        if (*lock) xdotool(std::string("key ") + lock);  // and off again
    }
}

TEST_F(HotkeyTest, OtherCombinationsAreNotGrabbed) {
    // Each differs from the shortcut in one way: a modifier is left out, Super is swapped for
    // Ctrl, or the letter is another.
    for (const char* keys : {"super+l", "shift+l", "ctrl+shift+l", "l", "super+shift+k"}) {
        SCOPED_TRACE(keys);
        EXPECT_TRUE(pressThenMark(keys, 0).empty());
    }
}

TEST_F(HotkeyTest, AHeldShortcutRepeatsAsRepeats) {
    events_.clear();
    // Held past the server's auto-repeat delay.
    xdotool("keydown super+shift+l");
    // Kept in a variable and asserted after the keyups, since a failed ASSERT here would leave the
    // keys held down in the server. Three events are the first press and two repeats.
    const bool repeated = pumpUntil([&] { return events_.size() >= 3; });
    xdotool("keyup l");
    xdotool("keyup shift+super");
    ASSERT_TRUE(repeated) << "no auto-repeat from the X server";
    EXPECT_FALSE(events_[0].isRepeat);
    for (std::size_t i = 1; i < events_.size(); ++i) EXPECT_TRUE(events_[i].isRepeat) << i;

    // After the release the next press is a fresh one.
    auto seen = pressThenMark("super+shift+l", 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].isRepeat);
}

TEST_F(HotkeyTest, ReleasingTheTokenReleasesTheGrab) {
    token_.reset();
    pumpFor(50);
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    // Xlib takes a plain function pointer, so the lambda cannot capture; a static can be used
    // without capturing. It is reset below because it keeps its value if the test is run again in
    // one process.
    static bool refused;
    refused = false;
    // The handler is process-wide, and Xlib's default one would end the program. BadAccess is the
    // server's answer to a grab that another client already holds.
    auto previous = XSetErrorHandler([](Display*, XErrorEvent* error) {
        if (error->error_code == BadAccess) refused = true;
        return 0;
    });
    XGrabKey(other, kKeycodeL, Mod4Mask | ShiftMask, DefaultRootWindow(other), False,
             GrabModeAsync, GrabModeAsync);
    // XGrabKey only queues a request. The sync brings any error back while our handler is still
    // installed.
    XSync(other, False);
    XSetErrorHandler(previous);
    XCloseDisplay(other);
    EXPECT_FALSE(refused) << "the combination is still held after the token went";
}

TEST(HotkeyHeldElsewhere, IsTakenAndGrabbedInNoVariantButAnotherChordWorks) {
    // Another client takes the plain combination first.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XGrabKey(other, kKeycodeL, Mod4Mask | ShiftMask, DefaultRootWindow(other), False,
             GrabModeAsync, GrabModeAsync);
    // The server must have handled this grab before ours is tried, or ours could win.
    XSync(other, False);

    std::vector<KeyEvent> events;
    std::vector<ShortcutStatus> statuses;
    ::testing::internal::CaptureStderr();
    auto token = grab(vantarel::kDefaultShortcut, events, statuses);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(token, nullptr);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].state, ShortcutStatus::State::Taken);
    EXPECT_NE(statuses[0].reason.find("Super+Shift+L"), std::string::npos) << statuses[0].reason;
    EXPECT_NE(errors.find("another program"), std::string::npos) << errors;

    // None of the variants stays ours: a half-working shortcut would puzzle.
    xdotool("key super+shift+alt+l");
    // The other client holds only the plain combination, so a variant still grabbed by us would
    // show up here.
    pumpFor(100);
    EXPECT_TRUE(events.empty());

    // The user's next choice is free and works.
    const Chord other_chord{mod::kModifierControl | mod::kModifierOption, "KeyK"};
    std::vector<ShortcutStatus> next;
    auto second = grab(other_chord, events, next);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].state, ShortcutStatus::State::Active);
    xdotool("key ctrl+alt+k");
    ASSERT_TRUE(pumpUntil([&] { return events.size() == 1; }));
    EXPECT_EQ(events[0].code, "KeyK");

    second.reset();
    token.reset();
    XCloseDisplay(other);
}

TEST(HotkeyChords, EachChordGrabsItsOwnKeysOnly) {
    const struct {
        Chord chord;
        const char* press;    // delivered
        const char* missing;  // not ours
    } cases[] = {
        {{mod::kModifierControl | mod::kModifierOption, "Space"}, "ctrl+alt+space", "ctrl+space"},
        {{0, "F9"}, "F9", "F8"},
        {{mod::kModifierCommand, "Digit1"}, "super+1", "super+2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vantarel::chordText(c.chord));
        std::vector<KeyEvent> events;
        std::vector<ShortcutStatus> statuses;
        auto token = grab(c.chord, events, statuses);
        ASSERT_EQ(statuses.size(), 1u);
        EXPECT_EQ(statuses[0].state, ShortcutStatus::State::Active);
        // Pressed first, so the delivered chord after it doubles as the marker: a wrongly grabbed
        // key would make two events.
        xdotool(std::string("key ") + c.missing);
        xdotool(std::string("key ") + c.press);
        ASSERT_TRUE(pumpUntil([&] { return !events.empty(); }));
        pumpFor(20);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, c.chord.code);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // gtest has already taken its own flags out of argv. gtk_init ends the program if no display
    // can be opened.
    gtk_init(&argc, &argv);
    return RUN_ALL_TESTS();
}
