#pragma once
#include <string>

#include "platform/keys.h"
#include "platform/platform.h"

// What the user is told when the global shortcut does not work: matched to
// what stands in the way and to the desktop, with the exact line to add
// where the desktop is set up by a file.
namespace vantarel {

enum class DesktopKind { Other, Gnome, Sway, Hyprland, River, Wayfire };

DesktopKind desktopKind(const platform::HostInfo& host);

// The line that binds `chord` to `command` in the compositor's configuration;
// empty for desktops not configured by a file.
std::string compositorBinding(DesktopKind desktop, const platform::Chord& chord,
                              const std::string& command);

struct ShortcutAdvice {
    std::string title;
    std::string detail;
    bool offerChange = false;  // choosing other keys would help
    std::string copyText;      // a line to copy into a file; empty: none
};

// Nothing to tell (an empty title) while the shortcut works or is asked for.
ShortcutAdvice shortcutAdvice(const platform::ShortcutStatus& status, const platform::Chord& chord,
                              const platform::HostInfo& host);

}  // namespace vantarel
