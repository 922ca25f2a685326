#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vantarel::platform {

// The desktops whose own settings keep custom keyboard shortcuts that run a
// command. Budgie keeps them where GNOME does; Plasma in its shortcut
// service (kglobalaccel).
enum class KeybindingDesktop { Other, Gnome, Budgie, Cinnamon, Mate, Plasma };

// One custom shortcut as the desktop keeps it.
struct CustomKeybinding {
    std::string id;       // where the desktop keeps it (a settings path); empty: new
    std::string name;     // as the desktop's settings list it
    std::string command;
    // Accelerators as the desktop writes them ("<Super><Shift>l"; Plasma: Qt's
    // key code in decimal); most keep one, Cinnamon a list.
    std::vector<std::string> bindings;
    bool operator==(const CustomKeybinding&) const = default;
};

// A key the desktop's own actions use (lock the screen, move a window...).
struct FixedKeybinding {
    std::string accelerator;
    std::string setting;  // "schema key", for the user
    bool operator==(const FixedKeybinding&) const = default;
};

struct DesktopBindings {
    std::vector<CustomKeybinding> custom;
    std::vector<FixedKeybinding> fixed;
};

// Reads and writes the custom shortcuts in the desktop's settings. It only
// carries out: what to write, and whether to, is decided by the caller.
// Failures come back as a sentence for the user.
class DesktopKeybindings {
public:
    virtual ~DesktopKeybindings() = default;
    // Whether this desktop's settings for custom shortcuts are installed here.
    virtual bool hasStore(KeybindingDesktop desktop) = 0;
    // Everything bound there now; nothing when it could not be read.
    virtual std::optional<DesktopBindings> read(KeybindingDesktop desktop) = 0;
    // Writes `binding` over the one at its id, or, with an empty id, as a new
    // one. Gives the id it was written at, or why it could not be.
    struct WriteOutcome {
        std::string id;
        std::string error;  // empty on success
    };
    virtual WriteOutcome write(KeybindingDesktop desktop, const CustomKeybinding& binding) = 0;
    // Takes the custom shortcut at `id` away; why not, or empty on success.
    virtual std::string remove(KeybindingDesktop desktop, const std::string& id) = 0;
};

}  // namespace vantarel::platform
