#include "app/app_delegate.h"

#include "board/web_handler.h"
#include "dialogs/dialog_handler.h"

namespace vantarel {

AppDelegate::AppDelegate(platform::Platform& platform)
    : webHandler(std::make_shared<WebHandler>(platform.mainQueue, platform.application)),
      dialogHandler(std::make_shared<DialogHandler>(platform.mainQueue)),
      platform_(platform),
      settings_(platform.preferences) {}

AppDelegate::~AppDelegate() {
    // Views go before the handlers they post to, and before their windows.
    dialogWebView.reset();
    dialogWindow.reset();
    webView.reset();
    mainWindow.reset();
}

void AppDelegate::applicationDidFinishLaunching(bool hidden) {
    platform_.application.setActivationPolicy(platform::ActivationPolicy::Accessory);
    webHandler->delegate = weak_from_this();
    dialogHandler->delegate = weak_from_this();
    loadData();
    loadLaunchHistory();
    watchLibrary();
    setupStatusBar();
    createWindow();
    // After the tray item, whose tooltip names the shortcut.
    setupGlobalHotkey();
    platform_.loginItem.setLaunchArguments(loginArguments(settings_.startHidden()));
    if (hidden) return;
    mainWindow->makeKeyAndOrderFront();
    platform_.application.activateIgnoringOtherApps();
}

void AppDelegate::terminate() { platform_.application.terminate(); }

}  // namespace vantarel
