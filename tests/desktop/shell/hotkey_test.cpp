// The global shortcut under Xvfb, driven by xdotool through the X server.
// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "main_loop.h"
#include "platform/gtk/shell/shell.h"

namespace {

using vantarel::platform::KeyEvent;
using vantarel::platform::KeyPosition;
namespace mod = vantarel::platform;

using vantarel::gtkshell::kKeycodeL;

void xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments;
    gint status = 0;
    ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr));
    ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << command;
}

class HotkeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        token_ = vantarel::gtkshell::grabGlobalShortcut(
            [this](const KeyEvent& event) { events_.push_back(event); });
        ASSERT_NE(token_, nullptr);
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
        EXPECT_TRUE(pumpUntil([&] { return events_.size() >= expected + 1; }))
            << "the marker never arrived after " << keys;
        pumpFor(20);  // anything unexpected would be here by now
        auto seen = events_;
        if (!seen.empty()) seen.pop_back();
        return seen;
    }

    std::vector<KeyEvent> events_;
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
        if (*lock) xdotool(std::string("key ") + lock);  // lock on
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.keys) + " with lock " + lock);
            auto seen = pressThenMark(c.keys, 1);
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].position, KeyPosition::L);
            EXPECT_EQ(seen[0].modifiers, c.modifiers);
            EXPECT_FALSE(seen[0].isRepeat);
        }
        if (*lock) xdotool(std::string("key ") + lock);  // and off again
    }
}

TEST_F(HotkeyTest, OtherCombinationsAreNotGrabbed) {
    for (const char* keys : {"super+l", "shift+l", "ctrl+shift+l", "l", "super+shift+k"}) {
        SCOPED_TRACE(keys);
        EXPECT_TRUE(pressThenMark(keys, 0).empty());
    }
}

TEST_F(HotkeyTest, AHeldShortcutRepeatsAsRepeats) {
    events_.clear();
    // Held past the server's auto-repeat delay.
    xdotool("keydown super+shift+l");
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
    static bool refused;
    refused = false;
    auto previous = XSetErrorHandler([](Display*, XErrorEvent* error) {
        if (error->error_code == BadAccess) refused = true;
        return 0;
    });
    XGrabKey(other, kKeycodeL, Mod4Mask | ShiftMask, DefaultRootWindow(other), False,
             GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    XSetErrorHandler(previous);
    XCloseDisplay(other);
    EXPECT_FALSE(refused) << "the combination is still held after the token went";
}

TEST(HotkeyHeldElsewhere, IsReportedOnceAndTheRestStillWorks) {
    // Another client takes the plain combination first.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XGrabKey(other, kKeycodeL, Mod4Mask | ShiftMask, DefaultRootWindow(other), False,
             GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    std::vector<KeyEvent> events;
    ::testing::internal::CaptureStderr();
    auto token = vantarel::gtkshell::grabGlobalShortcut(
        [&](const KeyEvent& event) { events.push_back(event); });
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(token, nullptr);

    std::size_t reports = 0;
    for (std::size_t at = errors.find("Super+Shift+L"); at != std::string::npos;
         at = errors.find("Super+Shift+L", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << errors;
    EXPECT_NE(errors.find("another program"), std::string::npos) << errors;

    // The combinations that were free are ours and still arrive.
    xdotool("key super+shift+alt+l");
    EXPECT_TRUE(pumpUntil([&] { return events.size() == 1; }));

    token.reset();
    XCloseDisplay(other);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    gtk_init(&argc, &argv);
    return RUN_ALL_TESTS();
}
