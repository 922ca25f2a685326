#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/keys.h"
#include "platform/login_item.h"
#include "platform/status_item.h"

// Desktop-shell integration of the Linux backend: tray item, global shortcut
// and launch at login. Call on the GTK main thread after gtk_init.
namespace vantarel::gtkshell {

// A StatusNotifierItem over D-Bus (menu over dbusmenu), re-registering when
// the watcher restarts; a GtkStatusIcon where only an XEmbed tray exists.
std::unique_ptr<platform::StatusBar> makeStatusBar(const std::string& appId);

// Grabs `chord` (its key by position, whatever the layout types with it) on
// the X11 root window, with every lock and extra-modifier variant, and calls
// `handler` for each press (on the main thread). `status` hears before this
// returns whether the grab holds: a chord another client holds in any variant
// is Taken and grabbed in none. Nothing when the display is not X11.
// Releasing the token releases the grab.
std::unique_ptr<platform::MonitorToken> grabX11Shortcut(
    const platform::Chord& chord, std::function<void(const platform::KeyEvent&)> handler,
    std::function<void(const platform::ShortcutStatus&)> status);

// Launch at login through an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<appId>.desktop) that starts `executablePath`.
std::unique_ptr<platform::LoginItem> makeLoginItem(const std::string& appId,
                                                   const std::string& executablePath);

// Pages follow the desktop's light or dark preference from now on, as the
// settings portal (org.freedesktop.appearance color-scheme) changes it.
void followColorScheme();

}  // namespace vantarel::gtkshell
