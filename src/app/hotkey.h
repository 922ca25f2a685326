#pragma once
#include "platform/keys.h"

namespace vantarel {

// Command (Super) + Shift + the key in the L position; other modifiers may be
// held too.
bool isShortcutChord(const platform::KeyEvent& event);

// The chord, not auto-repeated: holding the keys down toggles once.
bool matchesShortcut(const platform::KeyEvent& event);

}  // namespace vantarel
