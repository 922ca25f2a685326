#include "app/app_delegate.h"
#include "board/notice.h"
#include "launch/health.h"

#include <map>
#include <utility>

namespace vantarel {

void AppDelegate::checkLinkHealth() {
    if (healthCheckRunning_) {
        healthCheckAgain_ = true;
        return;
    }
    healthCheckRunning_ = true;
    // The worker gets its own copy: the library may change while it runs.
    std::vector<QuickLink> links;
    for (const auto& group : groups) links.insert(links.end(), group.links.begin(), group.links.end());
    auto work = [links = std::move(links), host = platform_.host](platform::HealthProbe& probe) {
        // Many links share a target; each distinct one is looked at once.
        std::map<std::pair<std::string, std::string>, std::optional<std::string>> seen;
        platform::HealthReport report;
        for (const auto& link : links) {
            auto key = std::make_pair(link.actionType, link.payload);
            auto it = seen.find(key);
            if (it == seen.end()) it = seen.emplace(key, linkProblem(link, host, probe)).first;
            if (it->second) report.emplace_back(link.id, *it->second);
        }
        return report;
    };
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    platform_.healthChecker.check(std::move(work), [weak](platform::HealthReport report) {
        auto self = weak.lock();
        if (!self) return;
        self->healthCheckRunning_ = false;
        if (self->webView) self->webView->evaluateJavaScript(healthScript(report));
        if (std::exchange(self->healthCheckAgain_, false)) self->checkLinkHealth();
    });
}

}  // namespace vantarel
