#include "app/app_delegate.h"
#include "board/notice.h"

namespace vantarel {

// The board's own menu: the tray menu's settings, each as the board page
// shows it. Titles name the items; a title the menu no longer has is ignored.
std::string boardMenuScript(const std::vector<platform::MenuItem>& items) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& item : items) {
        if (item.separator) {
            list.push_back({{"separator", true}});
            continue;
        }
        nlohmann::json entry = {{"title", item.title}};
        if (item.checkable) entry["checked"] = item.checked;
        list.push_back(std::move(entry));
    }
    return "setAppMenu(" + scriptLiteral(list) + ")";
}

void AppDelegate::setupStatusBar() {
    statusItem = platform_.statusBar.createStatusItem(*this);
    if (statusItem) statusItem->setTitle("🚀");
}

void AppDelegate::statusBarClicked(std::optional<platform::StatusClick> currentEvent) {
    if (!currentEvent) return;
    if (*currentEvent == platform::StatusClick::Right) showStatusMenu();
    else toggleWindow();
}

std::vector<platform::MenuItem> AppDelegate::settingsMenu() {
    // Weak: the menu may outlive a click on a host that keeps it.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto call = [weak](void (AppDelegate::*operation)()) {
        return [weak, operation] {
            auto self = weak.lock();
            if (!self) return;
            ((*self).*operation)();
            // Run from the tray or the board, the board's check marks follow.
            self->sendBoardMenu();
        };
    };
    std::vector<platform::MenuItem> menu;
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

std::vector<platform::MenuItem> AppDelegate::buildStatusMenu() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    std::vector<platform::MenuItem> menu;
    menu.push_back({false, "Show Window", "", false, false, [weak] {
                        if (auto self = weak.lock()) self->showWindow();
                    }});
    menu.push_back(platform::MenuItem::makeSeparator());
    auto settings = settingsMenu();
    menu.insert(menu.end(), settings.begin(), settings.end());
    return menu;
}

void AppDelegate::sendBoardMenu() {
    if (webView && boardReady_) webView->evaluateJavaScript(boardMenuScript(settingsMenu()));
}

bool AppDelegate::runBoardMenuItem(const std::string& title) {
    for (auto& item : settingsMenu()) {
        if (item.separator || item.title != title) continue;
        item.action();
        return true;
    }
    return false;
}

void AppDelegate::showStatusMenu() {
    if (statusItem) statusItem->popUpMenu(buildStatusMenu());
}

void AppDelegate::toggleAutoStartMenu() { toggleAutoStart(); }

void AppDelegate::statusItemClicked(platform::StatusClick click) { statusBarClicked(click); }

std::vector<platform::MenuItem> AppDelegate::statusItemMenu() { return buildStatusMenu(); }

// Held by the toolkit and spent on the window shown next: the click's.
void AppDelegate::statusItemActivationToken(const std::string& token) {
    platform_.application.useActivationToken(token);
}

}  // namespace vantarel
