#include "app/app_delegate.h"

namespace vantarel {

std::vector<std::string> loginArguments(bool startHidden) {
    if (startHidden) return {"--hidden"};
    return {};
}

namespace {

Notice settingNotSaved() {
    return {Notice::Kind::Error, "The setting could not be saved",
            "Vantarel’s settings file could not be written."};
}

}  // namespace

bool AppDelegate::isAutoStartEnabled() {
    auto& item = platform_.loginItem;
    return item.isSupported() && item.status() == platform::LoginItemStatus::Enabled;
}

void AppDelegate::toggleAutoStart() {
    auto& item = platform_.loginItem;
    if (!item.isSupported()) return;
    // Failures are not reported; the next menu shows what the system says.
    if (item.status() == platform::LoginItemStatus::Enabled) item.unregisterItem();
    else item.registerItem();
}

void AppDelegate::toggleStartHidden() {
    const bool on = !settings_.startHidden();
    if (!settings_.setStartHidden(on)) {
        tellUser(settingNotSaved());
        return;
    }
    auto& item = platform_.loginItem;
    item.setLaunchArguments(loginArguments(on));
    // An entry already there is written again with the new arguments.
    if (isAutoStartEnabled()) item.registerItem();
}

void AppDelegate::toggleHideAfterLaunch() {
    if (!settings_.setHideAfterLaunch(!settings_.hideAfterLaunch())) tellUser(settingNotSaved());
}

}  // namespace vantarel
