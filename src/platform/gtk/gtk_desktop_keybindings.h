#pragma once
#include "platform/desktop_keybindings.h"

namespace vantarel::gtk {

// The custom shortcuts of GNOME and Budgie, Cinnamon and MATE, through
// GSettings (a desktop whose schemas are not installed has none), and
// Plasma's, through its shortcut service.
class GtkDesktopKeybindings : public platform::DesktopKeybindings {
public:
    bool hasStore(platform::KeybindingDesktop desktop) override;
    std::optional<platform::DesktopBindings> read(platform::KeybindingDesktop desktop) override;
    WriteOutcome write(platform::KeybindingDesktop desktop,
                       const platform::CustomKeybinding& binding) override;
    std::string remove(platform::KeybindingDesktop desktop, const std::string& id) override;
};

}  // namespace vantarel::gtk
