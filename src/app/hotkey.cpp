/*
 * Toggles the window on one fixed chord, through a global and a local key monitor that share a
 * handler; the handler only queues the toggle on the main queue and holds the controller weakly,
 * so a late key press cannot keep it alive.
 */
#include "app/hotkey.h"

#include "app/app_delegate.h"

namespace vantarel {

bool isShortcutChord(const platform::KeyEvent& event) {
    constexpr std::uint32_t required = platform::kModifierCommand | platform::kModifierShift;
    // Masking first lets extra modifiers through: Command+Shift+Option+L matches, Command+L does
    // not.
    return event.position == platform::KeyPosition::L && (event.modifiers & required) == required;
}

bool matchesShortcut(const platform::KeyEvent& event) {
    return !event.isRepeat && isShortcutChord(event);
}

void AppDelegate::setupGlobalHotkey() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto& queue = platform_.mainQueue;
    auto toggleLater = [weak, &queue] {
        queue.async([weak] {
            if (auto self = weak.lock()) self->toggleWindow();
        });
    };
    eventMonitor = platform_.keyMonitors.addGlobalMonitor(
        [toggleLater](const platform::KeyEvent& event) {
            if (matchesShortcut(event)) toggleLater();
        });
    localMonitor_ = platform_.keyMonitors.addLocalMonitor(
        [toggleLater](const platform::KeyEvent& event) {
            if (matchesShortcut(event)) toggleLater();
            // The shortcut's presses, repeats included, never reach a page.
            return isShortcutChord(event);
        });
}

}  // namespace vantarel
