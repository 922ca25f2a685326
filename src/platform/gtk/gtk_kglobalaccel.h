#pragma once
#include "platform/desktop_keybindings.h"

namespace vantarel::gtk {

// The toggle in Plasma's shortcut service (kglobalaccel, over D-Bus), as a
// component of its own whose one action runs the command.
class KGlobalAccelShortcuts {
public:
    // Whether the service is on the session bus.
    bool available();
    // Ours, when there, and every other component's keys.
    std::optional<platform::DesktopBindings> read();
    platform::DesktopKeybindings::WriteOutcome write(const platform::CustomKeybinding& binding);
    std::string remove(const std::string& id);
};

}  // namespace vantarel::gtk
