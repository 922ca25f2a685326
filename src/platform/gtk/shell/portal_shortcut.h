#pragma once
#include <gio/gio.h>

#include <functional>
#include <memory>

#include "platform/keys.h"

// The global shortcut where no program may grab keys (Wayland): asked of the
// desktop portal's org.freedesktop.portal.GlobalShortcuts on `bus`.
namespace vantarel::gtkshell {

// The shortcut's id in the portal session, and what the desktop shows for it.
inline constexpr const char* kPortalShortcutId = "toggle-window";
inline constexpr const char* kPortalShortcutDescription = "Show or hide Vantarel";

// Creates a portal session and binds `chord` in it as kPortalShortcutId, then
// calls `handler` for each activation: the chord's own key and modifiers,
// never a repeat, with the portal's activation token. `status` hears Waiting
// at once, then Active, Taken (the desktop refused the shortcut) or
// Unavailable (no portal, or one without global shortcuts); Waiting again
// while the portal is gone, binding anew when it is back. Both are called on
// the thread-default main context of this call, never after the token is
// dropped; dropping it closes the session.
std::unique_ptr<platform::MonitorToken> bindPortalShortcut(
    GDBusConnection* bus, const platform::Chord& chord,
    std::function<void(const platform::KeyEvent&)> handler,
    std::function<void(const platform::ShortcutStatus&)> status);

}  // namespace vantarel::gtkshell
