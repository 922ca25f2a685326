/*
 * Checks keyboard chords, each a set of modifiers with one key named by its position, as text and
 * as key presses. The tables follow a chord from typed text to its canonical form and on to the
 * names that the shortcut portal, X, the kernel and Qt use for it. Other tests list texts that
 * must be refused and decide which key events count as a press. Parsing is generous about case,
 * spaces and modifier names, but writing gives one fixed form that must parse back to the same
 * chord.
 */
#include <gtest/gtest.h>

#include "settings/chord.h"

namespace vantarel::testing {
namespace {

using platform::Chord;
using platform::KeyEvent;
using namespace platform;

TEST(Chord, ReadWrittenAndForThePortal) {
    // The texts mix spellings on purpose: meta and Logo both mean Super, Option means Alt, and
    // "shift + meta + l" comes back as "Super+Shift+L". The portal column uses names of its own,
    // such as LOGO for Super and a lower-case letter for the key.
    const struct {
        const char* text;
        Chord chord;
        const char* canonical;
        const char* portal;
    } cases[] = {
        {"Super+Shift+L", {kModifierCommand | kModifierShift, "KeyL"}, "Super+Shift+L", "LOGO+SHIFT+l"},
        {" shift + meta + l ", {kModifierCommand | kModifierShift, "KeyL"}, "Super+Shift+L",
         "LOGO+SHIFT+l"},
        {"Control+Option+space", {kModifierControl | kModifierOption, "Space"}, "Ctrl+Alt+Space",
         "CTRL+ALT+space"},
        {"Ctrl+Alt+7", {kModifierControl | kModifierOption, "Digit7"}, "Ctrl+Alt+7", "CTRL+ALT+7"},
        {"f9", {0, "F9"}, "F9", "F9"},
        {"Shift+F24", {kModifierShift, "F24"}, "Shift+F24", "SHIFT+F24"},
        {"Super+arrowup", {kModifierCommand, "ArrowUp"}, "Super+ArrowUp", "LOGO+Up"},
        {"Alt+PageDown", {kModifierOption, "PageDown"}, "Alt+PageDown", "ALT+Page_Down"},
        {"Ctrl+Numpad5", {kModifierControl, "Numpad5"}, "Ctrl+Numpad5", "CTRL+KP_5"},
        {"Logo+Quote", {kModifierCommand, "Quote"}, "Super+Quote", "LOGO+apostrophe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto chord = parseChord(c.text);
        ASSERT_TRUE(chord);
        EXPECT_EQ(*chord, c.chord);
        EXPECT_EQ(chordText(*chord), c.canonical);
        EXPECT_EQ(portalTrigger(*chord), c.portal);
        EXPECT_EQ(parseChord(chordText(*chord)), chord) << "round trip";
    }
}

TEST(Chord, KeysByTheirNamesForXForTheKernelAndForQt) {
    const struct {
        Chord chord;
        const char* keysym;
        const char* evdev;
        // Modifier bits joined with Qt's key number: Super 0x10000000, Shift 0x02000000 and L 0x4C
        // give 0x1200004C. Numpad keys also carry the keypad bit 0x20000000, so Ctrl with the
        // numpad's plus is 0x2400002B.
        std::uint32_t qt;  // as KDE's System Settings stores the same chord
    } cases[] = {
        {{kModifierCommand | kModifierShift, "KeyL"}, "l", "KEY_L", 0x1200004C},
        {{kModifierControl | kModifierOption, "Enter"}, "Return", "KEY_ENTER", 0x0D000004},
        {{kModifierCommand, "ArrowLeft"}, "Left", "KEY_LEFT", 0x11000012},
        {{kModifierOption, "F5"}, "F5", "KEY_F5", 0x09000034},
        {{kModifierControl, "Digit0"}, "0", "KEY_0", 0x04000030},
        {{kModifierCommand, "Period"}, "period", "KEY_DOT", 0x1000002E},
        {{kModifierControl, "NumpadAdd"}, "KP_Add", "KEY_KPPLUS", 0x2400002B},
        {{kModifierCommand, "Space"}, "space", "KEY_SPACE", 0x10000020},
        {{kModifierCommand, "PrintScreen"}, "Print", "KEY_SYSRQ", 0x11000009},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(chordText(c.chord));
        EXPECT_EQ(keysymName(c.chord.code), c.keysym);
        EXPECT_EQ(evdevKeyName(c.chord.code), c.evdev);
        EXPECT_EQ(qtKeyCode(c.chord), c.qt);
    }
}

TEST(Chord, RefusesWhatCannotBeAGlobalShortcut) {
    // A letter needs more than Shift, or typing a capital would trigger it. Function keys run from
    // F1 to F24 without leading zeros, and there must be exactly one key, so "Super++L" and
    // "Super+LL" fail.
    for (const char* text : {"", "L", "Shift+L", "Super+", "+L", "Super++L", "Hyper+L",
                             "Super+Shift+Escape", "Super+F0", "Super+F25", "Super+F01",
                             "Ctrl+Alt+Semicolon+X", "Super+LL", "Super+é"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseChord(text));
    }
}

TEST(Chord, APressMatchesWithItsModifiersHeldAndOnceWhileHeld) {
    const Chord chord{kModifierCommand | kModifierShift, "KeyL"};
    const struct {
        KeyEvent event;
        // press ignores auto-repeat, while fresh is true only for the first event of a held key.
        // Additional modifiers do no harm, but a missing one does: Ctrl+Shift+L is not
        // Super+Shift+L.
        bool press;
        bool fresh;
    } cases[] = {
        {{"KeyL", kModifierCommand | kModifierShift, false}, true, true},
        {{"KeyL", kModifierCommand | kModifierShift | kModifierOption, false}, true, true},
        {{"KeyL", kModifierCommand | kModifierShift | kModifierControl, false}, true, true},
        {{"KeyL", kModifierCommand, false}, false, false},
        {{"KeyL", kModifierShift, false}, false, false},
        {{"KeyL", kModifierControl | kModifierShift, false}, false, false},
        {{"KeyK", kModifierCommand | kModifierShift, false}, false, false},
        {{"", kModifierCommand | kModifierShift, false}, false, false},
        {{"KeyL", kModifierCommand | kModifierShift, true}, true, false},  // auto-repeat
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event.code + " " + std::to_string(c.event.modifiers) +
                     (c.event.isRepeat ? " repeat" : ""));
        EXPECT_EQ(isChordPress(chord, c.event), c.press);
        EXPECT_EQ(matchesChord(chord, c.event), c.fresh);
    }
    // An unset chord and an event without a key agree in everything, both being empty, and must
    // still not match.
    EXPECT_FALSE(isChordPress(Chord{}, KeyEvent{}));
}

}  // namespace
}  // namespace vantarel::testing
