#pragma once
#include <string>

namespace vantarel::gtkshell {

// Keys by position: XKB keycodes (what X servers built on evdev and Wayland
// compositors send: the kernel's key code plus 8) to and from the names web
// pages give them (KeyboardEvent.code).

// "" for a key without a name here (modifiers, media keys...).
std::string codeForKeycode(unsigned xkbKeycode);
// 0 for a name without a key here.
unsigned keycodeForCode(const std::string& code);

}  // namespace vantarel::gtkshell
