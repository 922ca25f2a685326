#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace vantarel {

// Super+Shift and the key in the L position.
inline const platform::Chord kDefaultShortcut{
    platform::kModifierCommand | platform::kModifierShift, "KeyL"};

// The chord written as people read it and as settings.ini holds it:
// "Super+Shift+L", "Ctrl+Alt+Space", "F9". Modifiers come in the order
// Super, Ctrl, Alt, Shift.
std::string chordText(const platform::Chord& chord);

// Reads chordText's form back, forgiving about case, spaces and the other
// usual names of the modifiers (Meta, Logo, Control, Option). Nothing when the
// key is not one a shortcut can use or the chord could not be pressed safely
// as a global shortcut (a plain letter would swallow typing).
std::optional<platform::Chord> parseChord(std::string_view text);

// Whether a global shortcut may use the chord: a known key, and Super, Ctrl or
// Alt held with it, except for the function keys, which may stand alone.
bool isUsableChord(const platform::Chord& chord);

// The key as X, xkb and the compositors built on it name it: "l", "1",
// "Return", "Left", "space", "F5".
std::string keysymName(const platform::KeyCode& code);

// The key as the kernel's input codes name it: "KEY_L", "KEY_ENTER", "KEY_LEFT".
std::string evdevKeyName(const platform::KeyCode& code);

// The chord as Qt codes keys with their modifiers, the form KDE's shortcut
// service (kglobalaccel) takes over D-Bus; 0 for a key it has no code for.
std::uint32_t qtKeyCode(const platform::Chord& chord);

// The chord as the desktop portal's shortcut triggers are written:
// "LOGO+SHIFT+l".
std::string portalTrigger(const platform::Chord& chord);

// The chord's key with at least its modifiers held (more may be), repeats
// included.
bool isChordPress(const platform::Chord& chord, const platform::KeyEvent& event);

// A fresh press of the chord: holding the keys down counts once.
bool matchesChord(const platform::Chord& chord, const platform::KeyEvent& event);

}  // namespace vantarel
