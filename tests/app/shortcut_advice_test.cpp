// The advice for a shortcut that does not work: per cause, and per desktop
// where the desktop is set up by a file.
#include "app/shortcut_advice.h"

#include <gtest/gtest.h>

#include "settings/chord.h"

namespace vantarel {
namespace {

using platform::ShortcutStatus;
using State = ShortcutStatus::State;
using Cause = ShortcutStatus::Cause;

// Builds the host a table row needs from just the values that matter to it. The order of the flags
// counts: host("", true) is a session with a sway socket and no desktop name, host("", false,
// true) one with a Hyprland instance.
platform::HostInfo host(const std::string& desktop, bool sway = false, bool hyprland = false,
                        const std::string& command = "vantarel --toggle") {
    platform::HostInfo info;
    info.currentDesktop = desktop;
    info.swaySocket = sway;
    info.hyprlandInstance = hyprland;
    info.toggleCommand = command;
    return info;
}

// Either clue is enough by itself: the sway socket or Hyprland instance with an empty desktop
// name, or the name with neither. The "ubuntu:GNOME" row is there because the name can be a
// colon-separated list, so comparing the whole string with "GNOME" would miss it. Desktops with no
// advice of their own, and an empty name with no other clue, end as Other.
TEST(ShortcutAdvice, DesktopsAreToldApartByTheirVariables) {
    struct Case {
        platform::HostInfo host;
        DesktopKind kind;
    } cases[] = {
        {host("", true), DesktopKind::Sway},
        {host("sway"), DesktopKind::Sway},
        {host("", false, true), DesktopKind::Hyprland},
        {host("Hyprland"), DesktopKind::Hyprland},
        {host("river"), DesktopKind::River},
        {host("wayfire"), DesktopKind::Wayfire},
        {host("ubuntu:GNOME"), DesktopKind::Gnome},
        {host("KDE"), DesktopKind::Other},
        {host("X-Cinnamon"), DesktopKind::Other},
        {host(""), DesktopKind::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopKind(c.host), c.kind) << c.host.currentDesktop;
}

// Each syntax spells the same chord differently, and a wrong spelling gives a line the compositor
// will not accept. Super+Shift+L is Mod4+Shift+l for sway, SUPER SHIFT, L for Hyprland,
// Super+Shift L for river and <super> <shift> KEY_L for Wayfire. Gnome and Other expect an empty
// string, which means there is no line to paste.
TEST(ShortcutAdvice, EachCompositorGetsItsOwnLineForTheChord) {
    // The Option modifier has to come out as Alt: Mod1 in sway, ALT in Hyprland, <alt> in Wayfire.
    const platform::Chord ctrlAltSpace{platform::kModifierControl | platform::kModifierOption,
                                       "Space"};
    // With no modifiers sway must get no leading plus sign, while river needs the word None to
    // fill the modifier position.
    const platform::Chord f9{0, "F9"};
    const platform::Chord ctrlAltEnter{platform::kModifierControl | platform::kModifierOption,
                                       "Enter"};
    // ArrowLeft, like Enter and Period, is a key whose name must be translated and not merely
    // copied: it becomes Left, while Enter becomes Return for sway and Hyprland but KEY_ENTER for
    // Wayfire.
    const platform::Chord superLeft{platform::kModifierCommand, "ArrowLeft"};
    const platform::Chord superPeriod{platform::kModifierCommand, "Period"};
    struct Case {
        DesktopKind desktop;
        platform::Chord chord;
        // Compared as a whole, so spacing, letter case and the line break between Wayfire's two
        // settings all count.
        std::string line;
    } cases[] = {
        {DesktopKind::Sway, kDefaultShortcut, "bindsym Mod4+Shift+l exec vantarel --toggle"},
        {DesktopKind::Sway, ctrlAltSpace, "bindsym Control+Mod1+space exec vantarel --toggle"},
        {DesktopKind::Sway, f9, "bindsym F9 exec vantarel --toggle"},
        {DesktopKind::Sway, ctrlAltEnter, "bindsym Control+Mod1+Return exec vantarel --toggle"},
        {DesktopKind::Sway, superLeft, "bindsym Mod4+Left exec vantarel --toggle"},
        {DesktopKind::Sway, superPeriod, "bindsym Mod4+period exec vantarel --toggle"},
        {DesktopKind::Hyprland, kDefaultShortcut, "bind = SUPER SHIFT, L, exec, vantarel --toggle"},
        {DesktopKind::Hyprland, ctrlAltSpace, "bind = CTRL ALT, space, exec, vantarel --toggle"},
        {DesktopKind::Hyprland, ctrlAltEnter, "bind = CTRL ALT, Return, exec, vantarel --toggle"},
        {DesktopKind::River, superLeft, "riverctl map normal Super Left spawn 'vantarel --toggle'"},
        {DesktopKind::River, kDefaultShortcut,
         "riverctl map normal Super+Shift L spawn 'vantarel --toggle'"},
        {DesktopKind::River, f9, "riverctl map normal None F9 spawn 'vantarel --toggle'"},
        {DesktopKind::Wayfire, kDefaultShortcut,
         "binding_vantarel = <super> <shift> KEY_L\ncommand_vantarel = vantarel --toggle"},
        {DesktopKind::Wayfire, ctrlAltSpace,
         "binding_vantarel = <ctrl> <alt> KEY_SPACE\ncommand_vantarel = vantarel --toggle"},
        {DesktopKind::Wayfire, ctrlAltEnter,
         "binding_vantarel = <ctrl> <alt> KEY_ENTER\ncommand_vantarel = vantarel --toggle"},
        {DesktopKind::Wayfire, superPeriod,
         "binding_vantarel = <super> KEY_DOT\ncommand_vantarel = vantarel --toggle"},
        {DesktopKind::Gnome, kDefaultShortcut, ""},
        {DesktopKind::Other, kDefaultShortcut, ""},
    };
    // The command goes in as plain text; river's expected line shows it quoted, because spawn must
    // receive it as one argument.
    for (const auto& c : cases)
        EXPECT_EQ(compositorBinding(c.desktop, c.chord, "vantarel --toggle"), c.line)
            << chordText(c.chord);
}

// The cause decides the title and whether other keys are offered; the host decides which
// instructions follow. ChordTaken on sway shows the split: the keys are the problem, so the advice
// offers a change and leaves out the bindsym line, although the desktop has one. With NoPortal or
// PortalRefused new keys would not help, so the advice turns to binding the command.
TEST(ShortcutAdvice, TheAdviceMatchesTheCauseAndTheDesktop) {
    // A full path, unlike the default command, shows that the host's own toggle command reaches
    // both the detail and the copied line.
    const std::string here = "/opt/v/bin/vantarel --toggle";
    struct Case {
        const char* what;
        // The values are the state, the reason to show, the trigger the desktop reported and the
        // cause. The last row leaves out the cause and still gets the offer to choose another
        // shortcut.
        ShortcutStatus status;
        platform::HostInfo host;
        std::string title;
        // Fragments that must each occur somewhere in the detail; the surrounding wording is free
        // to change.
        std::vector<std::string> says;
        // Fragments that must be absent, chiefly to keep contradictory advice out, such as other
        // keys where the desktop binds none.
        std::vector<std::string> saysNot;
        bool offerChange;
        // Must equal the text for the clipboard exactly. It stays empty where the user has to go
        // through a settings window, as on GNOME and KDE, or should pick other keys.
        std::string copy;
    } cases[] = {
        {"no portal, a desktop with keyboard settings",
         {State::Unavailable, "No portal.", "", Cause::NoPortal}, host("KDE"),
         "No global shortcut on this desktop",
         {"No portal.", "bind the command “vantarel --toggle”", "keyboard settings"},
         {"Choose another"}, false, ""},
        {"no portal on GNOME", {State::Unavailable, "No portal.", "", Cause::NoPortal},
         host("GNOME"), "No global shortcut on this desktop",
         {"Settings → Keyboard → Custom Shortcuts", "“vantarel --toggle”"}, {"Choose another"},
         false, ""},
        {"no portal on sway, not on PATH",
         {State::Unavailable, "No portal.", "", Cause::NoPortal}, host("", true, false, here),
         "No global shortcut on this desktop",
         {"sway’s configuration (~/.config/sway/config)",
          "\nbindsym Mod4+Shift+l exec /opt/v/bin/vantarel --toggle"},
         {"Choose another"}, false, "bindsym Mod4+Shift+l exec /opt/v/bin/vantarel --toggle"},
        {"no portal on Hyprland", {State::Unavailable, "No portal.", "", Cause::NoPortal},
         host("", false, true), "No global shortcut on this desktop",
         {"bind = SUPER SHIFT, L, exec, vantarel --toggle"}, {}, false,
         "bind = SUPER SHIFT, L, exec, vantarel --toggle"},
        {"the portal refused", {State::Taken, "Refused.", "", Cause::PortalRefused},
         host("GNOME"), "The desktop did not bind Super+Shift+L",
         {"Refused.", "other keys would fare no better", "Custom Shortcuts"},
         {"Choose another"}, false, ""},
        {"the portal refused on river", {State::Taken, "Refused.", "", Cause::PortalRefused},
         host("river"), "The desktop did not bind Super+Shift+L",
         {"riverctl map normal Super+Shift L spawn 'vantarel --toggle'"}, {"Choose another"},
         false, "riverctl map normal Super+Shift L spawn 'vantarel --toggle'"},
        {"another program holds the keys",
         {State::Taken, "Another program already uses Super+Shift+L.", "", Cause::ChordTaken},
         host("", true), "The shortcut Super+Shift+L is not available",
         {"Another program already uses Super+Shift+L.", "Choose another shortcut"},
         {"bindsym", "--toggle"}, true, ""},
        {"a key this keyboard lacks", {State::Taken, "No such key."}, host("XFCE"),
         "The shortcut Super+Shift+L is not available", {"Choose another shortcut"}, {}, true,
         ""},
    };
    for (const auto& c : cases) {
        // Every row asks about the default chord, which is why the titles that name keys say
        // Super+Shift+L.
        const auto advice = shortcutAdvice(c.status, kDefaultShortcut, c.host);
        EXPECT_EQ(advice.title, c.title) << c.what;
        for (const auto& text : c.says)
            EXPECT_NE(advice.detail.find(text), std::string::npos) << c.what << ": " << text
                                                                   << "\nin: " << advice.detail;
        for (const auto& text : c.saysNot)
            EXPECT_EQ(advice.detail.find(text), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(advice.offerChange, c.offerChange) << c.what;
        EXPECT_EQ(advice.copyText, c.copy) << c.what;
    }
}

// The host is sway on purpose: a binding line could be given there, so an empty title shows that
// the state is enough to keep the advice silent.
TEST(ShortcutAdvice, NothingIsToldWhileTheShortcutWorksOrIsAskedFor) {
    for (const auto state : {State::Active, State::Waiting})
        EXPECT_TRUE(shortcutAdvice({state}, kDefaultShortcut, host("", true)).title.empty());
}

}  // namespace
}  // namespace vantarel
