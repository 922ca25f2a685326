#include <gtest/gtest.h>

#include "settings/chord.h"

namespace vantarel::testing {
namespace {

using platform::Chord;
using platform::KeyEvent;
using namespace platform;

TEST(Chord, ReadWrittenAndForThePortal) {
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

TEST(Chord, RefusesWhatCannotBeAGlobalShortcut) {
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
    EXPECT_FALSE(isChordPress(Chord{}, KeyEvent{}));
}

}  // namespace
}  // namespace vantarel::testing
