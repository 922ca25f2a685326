#include "app/app_delegate.h"

#include "board/drop_handler.h"
#include "board/web_handler.h"
#include "dialogs/dialog_handler.h"
#include "library/store.h"

namespace vantarel {

AppDelegate::AppDelegate(platform::Platform& platform)
    : webHandler(std::make_shared<WebHandler>(platform.mainQueue)),
      dialogHandler(std::make_shared<DialogHandler>(platform.mainQueue)),
      dropHandler(std::make_shared<DropHandler>(platform.mainQueue)),
      platform_(platform),
      settings_(platform.preferences),
      librarySaves_(platform.preferences, kLibraryKey,
                    [this](const platform::WriteOutcome& outcome) { librarySaved(outcome); }),
      historySaves_(platform.preferences, kLaunchHistoryKey,
                    [this](const platform::WriteOutcome& outcome) { launchHistorySaved(outcome); }) {}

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
    dropHandler->delegate = weak_from_this();
    // The window first: its web view starts its web process while the
    // library is read.
    createWindow();
    loadData();
    loadLaunchHistory();
    watchLibrary();
    setupStatusBar();
    refreshWebView();
    // After the tray item, whose tooltip names the shortcut.
    setupGlobalHotkey();
    platform_.loginItem.setLaunchArguments(loginArguments(settings_.startHidden()));
    if (hidden && !(statusItem && statusItem->hasHost())) {
        // Hidden with neither tray nor shortcut, the program would be out of
        // reach: decided once the desktop has answered for the shortcut.
        hiddenStartPending_ = true;
        hiddenStartSettled();
    }
    if (hidden) return;
    mainWindow->makeKeyAndOrderFront();
    platform_.application.activateIgnoringOtherApps();
}

void AppDelegate::hiddenStartSettled() {
    using State = platform::ShortcutStatus::State;
    if (!hiddenStartPending_ || shortcutStatus_.state == State::Waiting) return;
    hiddenStartPending_ = false;
    if (shortcutStatus_.state == State::Active || desktopShortcutWorks_) return;
    showInBoard({Notice::Kind::Info,
                 "No tray and no shortcut: the window is shown so Vantarel can be reached",
                 "Start Hidden needs a tray icon or a working shortcut to bring the window back.",
                 "unreachable"});
    showWindow();
}

void AppDelegate::terminate() {
    // Nothing the user did may be lost to quitting: the last writes land first.
    librarySaves_.finish();
    historySaves_.finish();
    platform_.application.terminate();
}

}  // namespace vantarel
