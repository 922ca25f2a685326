#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop_keybindings.h"

namespace vantarel::fake {

// The desktop's custom shortcuts kept in memory; every write and removal is
// recorded, failures on demand.
class FakeDesktopKeybindings : public platform::DesktopKeybindings {
public:
    std::set<platform::KeybindingDesktop> installed;
    std::map<platform::KeybindingDesktop, platform::DesktopBindings> stores;
    bool unreadable = false;
    std::string failWith;  // the next writes and removals fail with this
    std::vector<std::string> calls;  // "write <id>", "remove <id>"

    bool hasStore(platform::KeybindingDesktop desktop) override {
        return installed.count(desktop) > 0;
    }
    std::optional<platform::DesktopBindings> read(platform::KeybindingDesktop desktop) override;
    WriteOutcome write(platform::KeybindingDesktop desktop,
                       const platform::CustomKeybinding& binding) override;
    std::string remove(platform::KeybindingDesktop desktop, const std::string& id) override;
    // The custom shortcuts of `desktop` now.
    const std::vector<platform::CustomKeybinding>& custom(platform::KeybindingDesktop desktop) {
        return stores[desktop].custom;
    }

private:
    int made_ = 0;
};

}  // namespace vantarel::fake
