#pragma once
#include <string>

#include "platform/app_index.h"
#include "platform/application.h"
#include "platform/desktop_keybindings.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/login_item.h"
#include "platform/modal.h"
#include "platform/preferences.h"
#include "platform/launcher.h"
#include "platform/resources.h"
#include "platform/status_item.h"
#include "platform/windows.h"

namespace vantarel::platform {

// Facts about the host that link launching needs.
struct HostInfo {
    enum class Kind { MacOS, Linux };
    Kind kind = Kind::Linux;
    std::string homeDirectory;  // for "~" in paths
    std::string loginShell;     // the user's login shell (Linux)
    std::string terminalVariable;  // the user's $TERMINAL, empty when unset (Linux)
    // Which desktop this is, as far as the shortcut advice needs it (Linux):
    // $XDG_CURRENT_DESKTOP, and whether sway's or Hyprland's socket is named.
    std::string currentDesktop = {};
    bool swaySocket = false;
    bool hyprlandInstance = false;
    // The command that shows or hides the window, as a desktop shortcut
    // would run it: "vantarel --toggle", or by its full path when `vantarel`
    // on PATH is not this program.
    std::string toggleCommand = "vantarel --toggle";
    // $XDG_CONFIG_HOME, where browsers keep their profiles; empty: ~/.config.
    std::string configDirectory = {};
};

// Every service of one backend. The backend owns them; they outlive the controller.
struct Platform {
    Application& application;
    MainQueue& mainQueue;
    Console& console;
    Preferences& preferences;
    Resources& resources;
    WindowSystem& windows;
    Modal& modal;
    Launcher& launcher;
    HealthChecker& healthChecker;
    Notifications& notifications;
    Files& files;
    StatusBar& statusBar;
    KeyMonitors& keyMonitors;
    LoginItem& loginItem;
    AppIndex& appIndex;
    HostInfo host;
    // The desktop's own settings for custom shortcuts; null where the
    // backend has none.
    DesktopKeybindings* desktopKeybindings = nullptr;
};

}  // namespace vantarel::platform
