// The decisions about the toggle in the desktop's own settings: which
// desktop, how the chord is written there, ours told from the user's own.
#include "app/desktop_keybinding.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_desktop_keybindings.h"
#include "settings/chord.h"

namespace vantarel {
namespace {

using platform::Chord;
using platform::KeybindingDesktop;

// The first half tests the name alone, the second the full decision, which also needs a backend
// and that desktop's own settings installed.
TEST(DesktopKeybinding, TheDesktopComesFromItsNameAndItsInstalledSettings) {
    struct Case {
        const char* current;
        KeybindingDesktop named;
    } cases[] = {
        {"GNOME", KeybindingDesktop::Gnome},       {"ubuntu:GNOME", KeybindingDesktop::Gnome},
        {"Budgie:GNOME", KeybindingDesktop::Budgie}, {"X-Cinnamon", KeybindingDesktop::Cinnamon},
        {"MATE", KeybindingDesktop::Mate},         {"KDE", KeybindingDesktop::Plasma},
        {"sway", KeybindingDesktop::Other},        {"XFCE", KeybindingDesktop::Other},
        {"", KeybindingDesktop::Other},            {"GNOME-Flashback:GNOME", KeybindingDesktop::Gnome},
    };
    // The name may be a colon-separated list. An entry that is not known is passed over, so
    // "ubuntu:GNOME" gives Gnome, but "Budgie:GNOME" must give Budgie although GNOME is listed
    // too.
    for (const auto& c : cases) EXPECT_EQ(keybindingDesktopNamed(c.current), c.named) << c.current;

    platform::HostInfo host;
    host.currentDesktop = "X-Cinnamon";
    fake::FakeDesktopKeybindings keybindings;
    EXPECT_EQ(keybindingDesktop(host, nullptr), KeybindingDesktop::Other) << "no backend";
    EXPECT_EQ(keybindingDesktop(host, &keybindings), KeybindingDesktop::Other)
        << "the schema is not installed";
    // From here the installed set grows one desktop at a time. The name says Cinnamon throughout,
    // so the result changes only when Cinnamon's own settings are added.
    keybindings.installed = {KeybindingDesktop::Gnome};
    EXPECT_EQ(keybindingDesktop(host, &keybindings), KeybindingDesktop::Other)
        << "GNOME's settings installed on Cinnamon are not Cinnamon's";
    keybindings.installed.insert(KeybindingDesktop::Cinnamon);
    EXPECT_EQ(keybindingDesktop(host, &keybindings), KeybindingDesktop::Cinnamon);
}

// Key names change on the way out: "Enter" becomes "Return", "ArrowLeft" becomes "Left" and
// letters are written in lower case. The same default chord takes three forms: <Super> on GNOME,
// <Mod4> on MATE, and a single number in decimal text on Plasma.
TEST(DesktopKeybinding, TheChordIsWrittenWithKeysymNames) {
    const Chord ctrlAltEnter{platform::kModifierControl | platform::kModifierOption, "Enter"};
    const Chord superLeft{platform::kModifierCommand, "ArrowLeft"};
    struct Case {
        KeybindingDesktop desktop;
        Chord chord;
        const char* accelerator;
    } cases[] = {
        {KeybindingDesktop::Gnome, kDefaultShortcut, "<Super><Shift>l"},
        {KeybindingDesktop::Cinnamon, ctrlAltEnter, "<Control><Alt>Return"},
        {KeybindingDesktop::Gnome, superLeft, "<Super>Left"},
        {KeybindingDesktop::Mate, kDefaultShortcut, "<Mod4><Shift>l"},
        {KeybindingDesktop::Gnome, {0, "F9"}, "F9"},
        {KeybindingDesktop::Gnome, {platform::kModifierCommand, "Space"}, "<Super>space"},
        {KeybindingDesktop::Plasma, kDefaultShortcut, "301989964"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopAccelerator(c.desktop, c.chord), c.accelerator) << chordText(c.chord);
}

// Modifier order and letter case do not count, and <Primary>, <Ctrl> and <Control> are one
// modifier, as are <Mod1> and <Alt>, or <Mod4> and <Super>. <Meta> stays apart from <Super>, and
// <Release> makes a different binding. Text that names no keys, such as "", "disabled" or "0",
// does not even equal itself; otherwise two switched-off bindings would be reported as a clash.
TEST(DesktopKeybinding, AcceleratorsAreComparedHoweverTheyAreSpelt) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"<Super><Shift>l", "<Shift><Super>L", true},
        {"<Primary><Alt>t", "<Control><Alt>t", true},
        {"<Ctrl><Mod1>t", "<Control><Alt>T", true},
        {"<Mod4>l", "<Super>l", true},
        {"<Super><Shift>l", "<Super>l", false},
        {"<Super>l", "<Super>k", false},
        {"<Meta>l", "<Super>l", false},
        {"<Release><Super>l", "<Super>l", false},
        {"", "", false},
        {"disabled", "disabled", false},
        {"<Super", "<Super>l", false},
        {"<Bogus>l", "<Super>l", false},
        {"301989964", "301989964", true},
        {"301989964", "301989965", false},
        {"0", "0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(sameAccelerator(c.a, c.b), c.same) << c.a << " " << c.b;
}

// The program's file name must be exactly vantarel, with any folder and optional quotes, and
// --toggle must be its only argument. So "notvantarel" fails on the name, "--toggle now" on the
// extra word, and the sh wrapper because it runs another program.
TEST(DesktopKeybinding, OursIsFoundByItsCommandWhereverTheProgramLives) {
    for (const char* command :
         {"vantarel --toggle", "/opt/v/bin/vantarel --toggle", "'/home/a b/vantarel' --toggle"})
        EXPECT_TRUE(isToggleCommand(command)) << command;
    for (const char* command : {"vantarel", "vantarel --show", "vantarel --toggle now",
                                "/usr/bin/notvantarel --toggle", "", "sh -c 'vantarel --toggle'"})
        EXPECT_FALSE(isToggleCommand(command)) << command;
}

TEST(DesktopKeybinding, TheLookupTellsOursAndWhoElseHasTheKeys) {
    platform::DesktopBindings bindings;
    // Three entries, each with its own part: one unrelated, one of the user's on the default chord
    // in another spelling, and ours on Super+K under an old path.
    bindings.custom = {
        {"/c/custom0/", "Terminal", "x-terminal-emulator", {"<Primary><Alt>t"}},
        {"/c/custom1/", "Mine", "gedit", {"<Shift><Super>L"}},
        {"/c/vantarel/", "Show or hide Vantarel", "/old/vantarel --toggle", {"<Super>k"}},
    };
    bindings.fixed = {{"<Super>Left", "org.gnome.desktop.wm.keybindings move-to-side-w"}};

    // The lookup answers two separate questions: ours is found by its command, whatever keys it
    // has, and takenBy names whoever else holds the chord asked about.
    auto lookup = lookUpKeybinding(bindings, KeybindingDesktop::Gnome, kDefaultShortcut);
    ASSERT_TRUE(lookup.ours);
    EXPECT_EQ(lookup.ours->id, "/c/vantarel/");
    EXPECT_EQ(lookup.takenBy, "the custom shortcut “Mine”");
    EXPECT_FALSE(oursHasChord(lookup, KeybindingDesktop::Gnome, kDefaultShortcut));
    // The id is kept while the keys and the command are replaced, so the entry also stops pointing
    // at /old/vantarel.
    const auto rebound = keybindingToWrite(lookup, KeybindingDesktop::Gnome, kDefaultShortcut,
                                           "vantarel --toggle");
    EXPECT_EQ(rebound.id, "/c/vantarel/") << "ours is rebound, never a second one";
    EXPECT_EQ(rebound.bindings, std::vector<std::string>{"<Super><Shift>l"});
    EXPECT_EQ(rebound.command, "vantarel --toggle");

    const Chord superLeft{platform::kModifierCommand, "ArrowLeft"};
    // This chord is held by a fixed binding, which is worded as the desktop's own and named by its
    // settings key, as it has no title to show.
    lookup = lookUpKeybinding(bindings, KeybindingDesktop::Gnome, superLeft);
    EXPECT_EQ(lookup.takenBy,
              "the desktop’s own shortcut “org.gnome.desktop.wm.keybindings move-to-side-w”");

    const Chord superK{platform::kModifierCommand, "KeyK"};
    lookup = lookUpKeybinding(bindings, KeybindingDesktop::Gnome, superK);
    EXPECT_TRUE(lookup.takenBy.empty()) << "ours holding the keys is no clash";
    EXPECT_TRUE(oursHasChord(lookup, KeybindingDesktop::Gnome, superK));

    // With no bindings at all there is no entry to rebind, and the empty id says that a new one is
    // to be made.
    lookup = lookUpKeybinding({}, KeybindingDesktop::Gnome, kDefaultShortcut);
    EXPECT_FALSE(lookup.ours);
    EXPECT_TRUE(keybindingToWrite(lookup, KeybindingDesktop::Gnome, kDefaultShortcut, "v")
                    .id.empty());
}

}  // namespace
}  // namespace vantarel
