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

// The key in the L position, whatever the layout types with it. X servers
// built on evdev (Xorg with the evdev or libinput driver, Xvfb, Xwayland)
// number keys as the kernel's code plus 8, and the kernel's KEY_L is 38.
// XKeysymToKeycode(XK_l) would follow the layout instead and pick another key
// on AZERTY or Dvorak.
inline constexpr unsigned kKeycodeL = 46;

// A StatusNotifierItem over D-Bus (menu over dbusmenu), re-registering when
// the watcher restarts; a GtkStatusIcon where only an XEmbed tray exists.
std::unique_ptr<platform::StatusBar> makeStatusBar(const std::string& appId);

// Grabs Super+Shift+<key in the L position> on the X11 root window, with every
// lock and extra-modifier variant, and calls `handler` for each press (on the
// main thread). Nothing when there is no X11 display; a refused grab is
// reported once on standard error. Releasing the token releases the grab.
std::unique_ptr<platform::MonitorToken> grabGlobalShortcut(
    std::function<void(const platform::KeyEvent&)> handler);

// Launch at login through an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<appId>.desktop) that starts `executablePath`.
std::unique_ptr<platform::LoginItem> makeLoginItem(const std::string& appId,
                                                   const std::string& executablePath);

}  // namespace vantarel::gtkshell
