#pragma once
#include <string>

#include "platform/application.h"
#include "platform/keys.h"
#include "platform/login_item.h"
#include "platform/modal.h"
#include "platform/preferences.h"
#include "platform/processes.h"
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
    Processes& processes;
    StatusBar& statusBar;
    KeyMonitors& keyMonitors;
    LoginItem& loginItem;
    HostInfo host;
};

}  // namespace vantarel::platform
