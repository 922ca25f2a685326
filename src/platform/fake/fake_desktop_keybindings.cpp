/*
 * Keeps each desktop's custom shortcuts in a map in memory, so code that reads, writes and removes
 * them can run without a real desktop. Writes and removals are logged before the forced failure is
 * looked at, so a failed call still shows in the log but leaves the stores as they were.
 */
#include "platform/fake/fake_desktop_keybindings.h"

#include <algorithm>

namespace vantarel::fake {

std::optional<platform::DesktopBindings> FakeDesktopKeybindings::read(
    platform::KeybindingDesktop desktop) {
    if (unreadable || !hasStore(desktop)) return std::nullopt;
    return stores[desktop];
}

platform::DesktopKeybindings::WriteOutcome FakeDesktopKeybindings::write(
    platform::KeybindingDesktop desktop, const platform::CustomKeybinding& binding) {
    calls.push_back("write " + binding.id);
    if (!failWith.empty()) return {"", failWith};
    auto& custom = stores[desktop].custom;
    platform::CustomKeybinding written = binding;
    if (written.id.empty()) {
        // The counter is not wound back by a removal, so no made-up id comes twice: the first is
        // /custom/fake0/, the next /custom/fake1/.
        written.id = "/custom/fake" + std::to_string(made_++) + "/";
        custom.push_back(written);
        return {written.id, ""};
    }
    auto at = std::find_if(custom.begin(), custom.end(),
                           [&](const auto& b) { return b.id == written.id; });
    if (at == custom.end()) custom.push_back(written);
    else *at = written;
    return {written.id, ""};
}

std::string FakeDesktopKeybindings::remove(platform::KeybindingDesktop desktop,
                                           const std::string& id) {
    calls.push_back("remove " + id);
    if (!failWith.empty()) return failWith;
    auto& custom = stores[desktop].custom;
    custom.erase(std::remove_if(custom.begin(), custom.end(),
                                [&](const auto& b) { return b.id == id; }),
                 custom.end());
    return {};
}

}  // namespace vantarel::fake
