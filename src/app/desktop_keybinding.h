#pragma once
#include <optional>
#include <string>

#include "platform/desktop_keybindings.h"
#include "platform/keys.h"
#include "platform/platform.h"

// The custom shortcut in the desktop's own settings that runs the toggle
// command: which desktop keeps it, how the chord is written there, whether
// ours is already there, and whether the keys are someone else's.
namespace vantarel {

// The desktop named by $XDG_CURRENT_DESKTOP whose settings keep custom
// shortcuts; Other for any other.
platform::KeybindingDesktop keybindingDesktopNamed(const std::string& currentDesktop);

// That desktop, when its settings are installed here; else Other.
platform::KeybindingDesktop keybindingDesktop(const platform::HostInfo& host,
                                              platform::DesktopKeybindings* keybindings);

// Where the user finds it: "GNOME Settings → Keyboard → Custom Shortcuts".
std::string keybindingPlace(platform::KeybindingDesktop desktop);

// The chord as that desktop's settings write it: "<Super><Shift>l" (MATE's
// own dialog writes Super as <Mod4>); for Plasma, Qt's key code in decimal.
std::string desktopAccelerator(platform::KeybindingDesktop desktop, const platform::Chord& chord);

// Whether two accelerators name the same keys, however each is spelt
// ("<Primary>" or "<Control>", "<Mod4>" or "<Super>", "L" or "l").
bool sameAccelerator(const std::string& a, const std::string& b);

// Whether `command` is a toggle command of this program, by whatever path it
// was started when it was written.
bool isToggleCommand(const std::string& command);

struct KeybindingLookup {
    std::optional<platform::CustomKeybinding> ours;  // the one running our toggle
    // What else in the desktop's settings has the chord, for the user;
    // empty when nothing does.
    std::string takenBy;
};

KeybindingLookup lookUpKeybinding(const platform::DesktopBindings& bindings,
                                  platform::KeybindingDesktop desktop,
                                  const platform::Chord& chord);

// Whether ours is there and already runs on the chord.
bool oursHasChord(const KeybindingLookup& lookup, platform::KeybindingDesktop desktop,
                  const platform::Chord& chord);

// What to write to bind the chord to `command`: ours again, rebound, when
// it is there, else a new one.
platform::CustomKeybinding keybindingToWrite(const KeybindingLookup& lookup,
                                             platform::KeybindingDesktop desktop,
                                             const platform::Chord& chord,
                                             const std::string& command);

}  // namespace vantarel
