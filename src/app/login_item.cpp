#include "app/app_delegate.h"

namespace vantarel {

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

}  // namespace vantarel
