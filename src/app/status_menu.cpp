#include "app/app_delegate.h"

namespace vantarel {

void AppDelegate::setupStatusBar() {
    statusItem = platform_.statusBar.createStatusItem(*this);
    if (statusItem) statusItem->setTitle("🚀");
}

void AppDelegate::statusBarClicked(std::optional<platform::StatusClick> currentEvent) {
    if (!currentEvent) return;
    if (*currentEvent == platform::StatusClick::Right) showStatusMenu();
    else toggleWindow();
}

std::vector<platform::MenuItem> AppDelegate::buildStatusMenu() {
    // Weak: the menu may outlive a click on a host that keeps it.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto call = [weak](void (AppDelegate::*operation)()) {
        return [weak, operation] {
            if (auto self = weak.lock()) ((*self).*operation)();
        };
    };
    std::vector<platform::MenuItem> menu;
    menu.push_back({false, "Show Window", "", false, false, call(&AppDelegate::showWindow)});
    menu.push_back(platform::MenuItem::makeSeparator());
    menu.push_back({false, "Launch at Login", "", true, isAutoStartEnabled(),
                    call(&AppDelegate::toggleAutoStartMenu)});
    menu.push_back({false, "Start Hidden", "", true, settings_.startHidden(),
                    call(&AppDelegate::toggleStartHidden)});
    menu.push_back({false, "Hide After Launch", "", true, settings_.hideAfterLaunch(),
                    call(&AppDelegate::toggleHideAfterLaunch)});
    menu.push_back({false, "Shortcut…", "", false, false, call(&AppDelegate::showShortcutDialog)});
    menu.push_back(platform::MenuItem::makeSeparator());
    menu.push_back({false, "Quit", "q", false, false, call(&AppDelegate::terminate)});
    return menu;
}

void AppDelegate::showStatusMenu() {
    if (statusItem) statusItem->popUpMenu(buildStatusMenu());
}

void AppDelegate::toggleAutoStartMenu() { toggleAutoStart(); }

void AppDelegate::statusItemClicked(platform::StatusClick click) { statusBarClicked(click); }

std::vector<platform::MenuItem> AppDelegate::statusItemMenu() { return buildStatusMenu(); }

}  // namespace vantarel
