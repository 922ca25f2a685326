#pragma once
#include "platform/keys.h"

namespace vantarel {

// Command (Super) + Shift + the key in the L position; other modifiers may be
// held too. Auto-repeated presses never match, so holding the keys down
// toggles once.
bool matchesShortcut(const platform::KeyEvent& event);

}  // namespace vantarel
