#pragma once
#include <gio/gio.h>

#include <functional>
#include <memory>

#include "platform/keys.h"

// The global shortcut where no program may grab keys (Wayland): asked of the
// desktop portal's org.freedesktop.portal.GlobalShortcuts on `bus`.
namespace vantarel::gtkshell {

// Registers our app id where the portal has a host registry, creates a
// session under a fixed token with `chord` as kPortalShortcutId in its
// options, and binds it where the portal does not list it already (or
// `userChanged`: the user chose new keys); then
// calls `handler` for each activation: the chord's own key and modifiers,
// never a repeat, with the portal's activation token. `status` hears Waiting
// at once, then Active, Taken (the desktop refused the shortcut) or
// Unavailable (no portal, or one without global shortcuts); Waiting again
// while the portal is gone, binding anew when it is back. Both are called on
// the thread-default main context of this call, never after the token is
// dropped; dropping it closes the session.
std::unique_ptr<platform::MonitorToken> bindPortalShortcut(
    GDBusConnection* bus, const platform::Chord& chord, bool userChanged,
    std::function<void(const platform::KeyEvent&)> handler,
    std::function<void(const platform::ShortcutStatus&)> status);

}  // namespace vantarel::gtkshell
